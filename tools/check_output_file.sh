#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# sh check_output_file.sh path/to/exp2f [--only REGEX | --except REGEX]
#
# How the program writes a file that it is given (exp2f accuracy
# --plot-data FILE, through the one writer that every command uses), for
# each kind of FILE.  Each case starts in an empty directory, runs the
# program on a small range and checks its exit status, its error line, what
# its output was, what FILE (and its target or reader) holds afterwards, and
# that the directory holds nothing beside what the case put there.  The
# files are made in a scratch directory, so that a program that replaces
# what it should write through damages nothing else.
#
# --only and --except select the cases by name (grep -E); when none of
# --only's cases can run here (they need root), the exit status is 77.
set -u
tool=$1
case $tool in /*) ;; *) tool=$PWD/$tool ;; esac
select=${2:-} pattern=${3:-}
umask 022
scratch=$(mktemp -d) || exit 1
trap 'chattr -R -a "$scratch" 2>/dev/null; chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
root=no
[ "$(id -u)" = 0 ] && root=yes
failures=0
ran=0

fail() {
    echo "FAIL: $name: $*"
    failures=$((failures + 1))
}

# run FILE: the program on 256 inputs, its plot data to FILE, under a file
# size limit of $fsize blocks ("-": none; SIGXFSZ is ignored, so that a
# write beyond it fails as on a full disk), as the user that $as makes it
# (empty: this one).  stdout and stderr are pipes, so
# that the limit does not apply to them.
run() {
    { { timeout 60 $as sh -c 'trap "" XFSZ; [ "$0" = - ] || ulimit -f "$0"; exec "$@"' "$fsize" \
          "$tool" accuracy --range 3f800000:3f8000ff --threads 2 --plot-data "$1"
        echo $? >"$scratch/rc"; } 2>&1 1>&3 | cat >"$scratch/err"; } 3>&1 | cat >"$scratch/out"
}

# The checks of the "afterwards" column.
holds() {  # FILE TEXT: FILE is a regular file holding TEXT
    [ -f "$1" ] && [ "$(cat "$1")" = "$2" ] || fail "$1 should hold '$2', holds '$(cat "$1" 2>&1)'"
}
data() {  # FILE: FILE holds the plot data
    cmp -s "$1" "$scratch/ref" || fail "$1 does not hold the plot data"
}
report() {  # the report went to stdout
    head -n 1 "$scratch/out" | grep -q '^exp2f accuracy: 256 inputs' || fail "no report on stdout"
}
quiet() {  # nothing went to stdout
    [ ! -s "$scratch/out" ] || fail "stdout should be empty, holds: $(head -c 200 "$scratch/out")"
}
link() {  # LINK TARGET: LINK is still a symbolic link to TARGET
    [ -L "$1" ] && [ "$(readlink "$1")" = "$2" ] || fail "$1 is no longer a link to $2"
}
mode() {  # FILE OCTAL
    m=$(stat -c %a "$1")
    [ "$m" = "$2" ] || fail "$1 has mode $m, not $2"
}
entries() {  # NAME...: the case's directory holds these entries alone (at its top)
    got=$(ls -A | sort | tr '\n' ' ')
    want=
    [ $# = 0 ] || want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
    [ "$got" = "$want" ] || fail "the directory holds [$got], not [$want]"
}
kind() {  # TEST FILE WHAT: test -TEST FILE holds
    [ "$1" "$2" ] || fail "$2 is no longer $3"
}
empty() {  # DIR
    [ -z "$(ls -A "$1")" ] || fail "$1 holds $(ls -A "$1")"
}
report_on_stderr() {
    grep -q '^exp2f accuracy: 256 inputs' "$scratch/err" || fail "no report on stderr"
}

# Set-ups.
full_device() {  # full: the full device, made here where root may (mknod), else a link to /dev/full
    mknod full c 1 7 2>/dev/null || ln -s /dev/full full
}
not_as_root() {
    if [ $root = yes ]; then
        echo "skipped: $name: $*"
        skipped=yes
    fi
}
as_root() {  # REASON: the case needs root
    if [ $root = no ]; then
        echo "skipped: $name: $*"
        skipped=yes
    fi
}
append_only() {  # FILE: FILE holds "old" and is append-only, where the file system has such files
    printf old >"$1"
    [ $skipped = yes ] && return
    chattr +a "$1" 2>/dev/null && return
    echo "skipped: $name: no append-only files here (chattr +a $1 fails)"
    skipped=yes
}
# The program runs as nobody, who needs to enter the scratch directory.
as_nobody() {
    as_root "$@"
    if [ $skipped = no ] && ! command -v setpriv >/dev/null; then
        echo "skipped: $name: no setpriv to run the program as nobody"
        skipped=yes
    fi
    chmod 711 "$scratch"
    as="setpriv --reuid=nobody --regid=nogroup --clear-groups"
}

# The plot data of the run, written to a new file in an empty directory.
name=reference
mkdir "$scratch/ref.d" && cd "$scratch/ref.d" && fsize=- as= && run plot.dat
cp plot.dat "$scratch/ref" 2>/dev/null
if [ "$(cat "$scratch/rc")" != 0 ] || ! head -n 1 "$scratch/ref" | grep -q '^# exp2f accuracy --plot-data'; then
    fail "no plot data from a plain run: $(cat "$scratch/err")"
    exit 1
fi

# A case: its name | the set-up, in its empty directory | FILE | the exit
# status | the line on stderr besides the progress and the report ("" for
# none) | the checks afterwards.  In the set-up, fsize=N limits the size of
# the files that the program writes.
while IFS='|' read -r name setup file status message after; do
    [ -n "$name" ] || continue
    case $select in
        --only) printf '%s\n' "$name" | grep -Eq -- "$pattern" || continue ;;
        --except) printf '%s\n' "$name" | grep -Eq -- "$pattern" && continue ;;
    esac
    mkdir "$scratch/$name" && cd "$scratch/$name" || exit 1
    fsize=- skipped=no reader= as=
    eval "$setup"
    [ "$skipped" = yes ] && continue
    ran=$((ran + 1))
    run "$file"
    [ -n "$reader" ] && wait "$reader"
    rc=$(cat "$scratch/rc")
    [ "$rc" = "$status" ] || fail "exit status $rc, not $status; stderr: $(cat "$scratch/err")"
    lines=$(grep -v -e '^exp2f accuracy: done, ' -e '^exp2f accuracy: 256 inputs' "$scratch/err" | grep '^exp2f accuracy: ')
    [ "$lines" = "$message" ] || fail "stderr says [$lines], not [$message]"
    eval "$after"
done <<'EOF'
existing|printf old >f; chmod 640 f|f|0||report; data f; mode f 640; entries f
new path|:|new|0||report; data new; mode new 644; entries new
symlink|mkdir a; printf old >t; ln -s ../t a/l|a/l|0||report; data t; link a/l ../t; entries a t
dangling symlink|mkdir a; ln -s ../t a/l|a/l|0||report; data t; link a/l ../t; entries a t
symlink loop|ln -s l l|l|1|exp2f accuracy: cannot write l: Too many levels of symbolic links|quiet; link l l; entries l
FILE.tmp exists|printf keep >f.tmp|f|0||report; data f; holds f.tmp keep; entries f f.tmp
FIFO with a reader|mkfifo p; timeout 20 cat p >got & reader=$!|p|0||report; data got; kind -p p "a FIFO"; entries got p
full device|full_device|full|1|exp2f accuracy: cannot write full: No space left on device|report; kind -c full "the device"; entries full
stdout|:|-|0||data "$scratch/out"; report_on_stderr; entries
stdout by a link|ln -s /proc/self/fd/1 o|o|0||data "$scratch/out"; report_on_stderr; link o /proc/self/fd/1; entries o
directory|mkdir d|d|1|exp2f accuracy: cannot write d: Is a directory|quiet; entries d; empty d
no parent directory|:|no/such/f|1|exp2f accuracy: cannot write no/such/f: No such file or directory|quiet; entries
read-only directory|not_as_root "root writes into a read-only directory; the cases beside it fail the writing in other ways"; mkdir ro; printf old >ro/f; chmod 555 ro; cd ro|f|1|exp2f accuracy: cannot write f: Permission denied|quiet; holds f old; entries f
write fails midway|printf old >f; fsize=0|f|1|exp2f accuracy: cannot write f: File too large|report; holds f old; entries f
another user's file in a sticky directory|as_nobody "root makes the file of another user"; mkdir -m 1777 s; printf old >s/f; chmod 666 s/f; cd s|f|1|exp2f accuracy: cannot write f: Operation not permitted|quiet; holds f old; entries f
sticky directory, root replacing another user's file|as_root "root alone may replace another user's file there"; mkdir -m 1777 s; printf old >s/f; chown nobody s/f; cd s|f|0||report; data f; entries f
append-only file|as_root "chattr +a needs root"; append_only f|f|1|exp2f accuracy: cannot write f: Operation not permitted|quiet; holds f old; entries f; chattr -a f
EOF

[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
if [ "$select" = --only ] && [ "$ran" = 0 ]; then
    echo "skipped: no case of '$pattern' can run here"
    exit 77
fi
