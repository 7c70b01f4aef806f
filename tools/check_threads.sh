#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# sh check_threads.sh path/to/exp2f
#
# Without --threads, a command runs one thread per CPU that the process may
# run on: under taskset with one, then two, of the CPUs this script may run
# on, exp2f accuracy and exp2f check each say as many threads.  (exp2f
# rounding takes the same default and does not print it.)
set -u
tool=$1
command -v taskset >/dev/null || { echo "skipped: no taskset (util-linux)"; exit 77; }
failures=0

# The CPUs of this process, as taskset lists them: "0-14", "1,3,5-7" ...
cpus=$(taskset -cp $$ | sed 's/.*: //')
first=${cpus%%[-,]*}
rest=${cpus#"$first"}
case $rest in
    -*) second=$((first + 1)) ;;
    ,*) rest=${rest#,} && second=${rest%%[-,]*} ;;
    *) second= ;;
esac
sets="1:$first"
if [ -n "$second" ]; then
    sets="$sets 2:$first,$second"
else
    echo "note: this process may run on one CPU ($cpus) alone; two-CPU case left out"
fi

for set in $sets; do
    n=${set%%:*} list=${set#*:}
    line=$(taskset -c "$list" "$tool" accuracy --range 3f800000:3f8000ff 2>/dev/null | head -n 1)
    case $line in
        "exp2f accuracy: 256 inputs, "*", $n threads, "*) ;;
        *) echo "FAIL: taskset -c $list exp2f accuracy: [$line], not $n threads" && failures=$((failures + 1)) ;;
    esac
    line=$(taskset -c "$list" "$tool" check --range 3f800000:3f8fffff 2>/dev/null | tail -n 1)
    case $line in
        *" s, $n threads)") ;;
        *) echo "FAIL: taskset -c $list exp2f check: [$line], not $n threads" && failures=$((failures + 1)) ;;
    esac
done
[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
