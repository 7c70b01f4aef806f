// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// output_file.cpp - see output_file.h.
#include "output_file.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#endif

namespace exp2f_output {

namespace {

enum class Kind { descriptor, stream, file };

struct Target {
    Kind kind = Kind::file;
    std::string path;     // a file's own name, its links followed
    bool exists = false;  // a regular file that is replaced
    struct stat st {};    // its status, if it exists
    int fd = -1;          // for Kind::descriptor: stdout or stderr
};

std::string reason(int err) {
    return std::strerror(err);  // NOLINT(concurrency-mt-unsafe): the commands write files from the main thread only
}

// "dir/" for "dir/name", "" for "name".
std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The contents of the symbolic link at path, or false with errno.
bool read_link(const std::string& path, std::string& target) {
    for (std::size_t size = 256;; size *= 2) {
        target.resize(size);
        const ssize_t n = readlink(path.c_str(), target.data(), size);
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < size) {
            target.resize(static_cast<std::size_t>(n));
            return true;
        }
    }
}

// The name at the end of name's chain of symbolic links, each relative
// target taken from its link's directory, as the system takes it: the name
// that lstat finds no link at, or does not find.  Returns "" or the reason.
std::string follow_links(const std::string& name, std::string& path, struct stat& st, bool& found) {
    path = name;
    for (int links = 0;; ++links) {
        if (lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) return reason(errno);
            found = false;
            return {};
        }
        if (!S_ISLNK(st.st_mode)) {
            found = true;
            return {};
        }
        std::string target;
        if (links == 40) return reason(ELOOP);
        if (!read_link(path, target)) return reason(errno);
        if (target.empty()) return reason(ENOENT);
        if (target[0] != '/') target.insert(0, directory_of(path));
        path = target;
    }
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the process may override a sticky directory's rule
// (CAP_FOWNER).
bool may_override_sticky() {
#if defined(__linux__)
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) == 0) return (data[CAP_FOWNER / 32].effective >> (CAP_FOWNER % 32)) & 1;
#endif
    return geteuid() == 0;
}

// Whether the file at path (its status st) may be renamed over, as the
// system decides, beyond the directory's write permission that creating
// the temporary shows: in a sticky directory (/tmp) only the file's owner,
// the directory's owner or a process with CAP_FOWNER may remove or replace
// a file, and an append-only file is replaced by no one.  Returns "" or the
// reason the rename would give.
std::string replaceable(const std::string& path, const struct stat& st) {
    const std::string dir = directory_of(path);
    struct stat d {};
    const uid_t me = geteuid();
    if (stat(dir.empty() ? "." : dir.c_str(), &d) == 0 && (d.st_mode & S_ISVTX) && st.st_uid != me && d.st_uid != me &&
        !may_override_sticky())
        return reason(EPERM);
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
    // The flags are read through a descriptor: O_RDONLY | O_NONBLOCK reads
    // nothing and waits for nothing; a file that may not be read is left to
    // the rename to judge.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        int flags = 0;
        const bool append_only = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL);
        close(fd);
        if (append_only) return reason(EPERM);
    }
#endif
    return {};
}

// What name is.  What the system finds at it, links followed (stat), says
// how it is written; a file's own name, where the temporary goes beside it,
// comes from following the links one by one.  Returns "" or the reason it
// cannot be written.
std::string resolve(const std::string& name, Target& t) {
    if (name == "-") {
        t.kind = Kind::descriptor;
        t.fd = STDOUT_FILENO;
        return {};
    }
    struct stat st {};
    if (stat(name.c_str(), &st) != 0) {
        if (errno != ENOENT) return reason(errno);
        // A new file, or a dangling link's target.
        std::string path;
        struct stat end {};
        bool found = false;
        if (std::string why = follow_links(name, path, end, found); !why.empty()) return why;
        if (found) return reason(ENOENT);  // changed meanwhile
        // A name ending in '/' can only be a directory.
        if (path.back() == '/') return reason(EISDIR);
        t = {Kind::file, path, false, {}, -1};
        return {};
    }
    if (S_ISDIR(st.st_mode)) return reason(EISDIR);
    // The process's own stdout or stderr, by a name of it (/dev/stdout, a
    // link to it, the file that stdout was redirected to): written through
    // the descriptor, after what went there before.
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat out {};
        if (fstat(fd, &out) == 0 && same_file(out, st)) {
            t.kind = Kind::descriptor;
            t.fd = fd;
            return {};
        }
    }
    // Replacing a file takes only the directory's permission; a file that
    // could not be written in place is not replaced.
    if (access(name.c_str(), W_OK) != 0) return reason(errno);
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        t = {Kind::stream, name, false, st, -1};
        return {};
    }
    if (!S_ISREG(st.st_mode)) return "not a file, a FIFO or a device";
    std::string path;
    struct stat end {};
    bool found = false;
    if (std::string why = follow_links(name, path, end, found); !why.empty()) return why;
    // A link that the system follows to a file by other means than its
    // text (/proc/PID/fd/N to a file since renamed or removed).
    if (!found || !S_ISREG(end.st_mode) || !same_file(end, st)) return "its links lead to no name of the file";
    if (std::string why = replaceable(path, st); !why.empty()) return why;
    t = {Kind::file, path, true, st, -1};
    return {};
}

// Creates a new file beside path, named ".NAME.XXXXXX" with a suffix of
// its own, exclusively (O_EXCL: never an existing file or a link's
// target).  Returns its descriptor and sets tmp, or -1 with errno.
int create_temporary(const std::string& path, mode_t mode, std::string& tmp) {
    const std::string dir = directory_of(path);
    std::string base = path.substr(dir.size());
    if (base.size() > 200) base.resize(200);  // the suffix stays within a name's 255 bytes
    static std::uint64_t counter = 0;
    const auto seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      (static_cast<std::uint64_t>(getpid()) << 40);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // splitmix64 of seed and counter: distinct suffixes within a
        // process, unlikely ones across processes; a taken name is retried.
        std::uint64_t v = seed + 0x9E3779B97F4A7C15u * ++counter;
        v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9u;
        v = (v ^ (v >> 27)) * 0x94D049BB133111EBu;
        v ^= v >> 31;
        char suffix[6];
        for (char& c : suffix) {
            c = "abcdefghijklmnopqrstuvwxyz0123456789"[v % 36];
            v /= 36;
        }
        tmp = dir;
        tmp += '.';
        tmp += base;
        tmp += '.';
        tmp.append(suffix, sizeof suffix);
        const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;  // errno is EEXIST
}

bool write_all(int fd, const std::string& data) {
    for (std::size_t done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string write_file(const Target& t, const std::string& data) {
    std::string tmp;
    // The replacement is private until it is complete and has the old
    // file's permissions; a new file gets 0666 less the umask.
    const int fd = create_temporary(t.path, t.exists ? 0600 : 0666, tmp);
    if (fd < 0) return reason(errno);
    int err = 0;
    if (t.exists) {
        // Where the process may not give the file its old owner and group
        // (not root, someone else's file), it becomes the process's.
        [[maybe_unused]] const bool owner_kept =
            fchown(fd, t.st.st_uid, t.st.st_gid) == 0 || fchown(fd, static_cast<uid_t>(-1), t.st.st_gid) == 0;
        if (fchmod(fd, t.st.st_mode & 0777) != 0) err = errno;
    }
    if (!err && !write_all(fd, data)) err = errno;
    if (!err && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && !err) err = errno;
    if (!err && std::rename(tmp.c_str(), t.path.c_str()) != 0) err = errno;
    if (err) {
        unlink(tmp.c_str());
        return reason(err);
    }
    // The rename itself reaches the disk with the directory; the file is
    // complete either way, so a failure here is not the write's.
    const std::string dir = directory_of(t.path);
    const int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return {};
}

std::string write_stream(const Target& t, const std::string& data) {
    int fd = t.fd;
    if (t.kind == Kind::descriptor) {
        // What stdio holds for the descriptor goes first.
        if (std::fflush(fd == STDOUT_FILENO ? stdout : stderr) != 0) return reason(errno);
    } else if ((fd = open(t.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC)) < 0) {
        return reason(errno);
    }
    int err = write_all(fd, data) ? 0 : errno;
    if (t.kind != Kind::descriptor && close(fd) != 0 && !err) err = errno;
    return err ? reason(err) : std::string();
}

std::string message(const std::string& name, const std::string& why) {
    return why.empty() ? why : "cannot write " + name + ": " + why;
}

}  // namespace

std::string check(const std::string& name) {
    Target t;
    std::string why = resolve(name, t);
    if (why.empty() && t.kind == Kind::file) {
        std::string tmp;
        const int fd = create_temporary(t.path, 0600, tmp);
        if (fd < 0) {
            why = reason(errno);
        } else {
            close(fd);
            unlink(tmp.c_str());
        }
    }
    return message(name, why);
}

bool is_stdout(const std::string& name) {
    Target t;
    return resolve(name, t).empty() && t.kind == Kind::descriptor && t.fd == STDOUT_FILENO;
}

std::string write(const std::string& name, const std::string& data) {
    Target t;
    std::string why = resolve(name, t);
    if (why.empty()) why = t.kind == Kind::file ? write_file(t, data) : write_stream(t, data);
    return message(name, why);
}

}  // namespace exp2f_output
