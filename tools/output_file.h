/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// output_file.h - writing a file that the user names: whole, or not at all.
//
// What the name is decides how it is written:
//
//  - "-", or another name of the process's stdout or stderr (/dev/stdout,
//    a link to it, the file that stdout was redirected to): written to
//    that descriptor, as a stream.
//  - A regular file, or a name that does not exist yet: atomically.  The
//    data goes to a temporary file in the same directory, created with
//    O_CREAT | O_EXCL under a name of its own (".NAME.XXXXXX"), and is
//    renamed over the name only once every byte is written, synced to disk
//    and the file closed.  On any failure the temporary is removed and the
//    file is left as it was.  A file replaced keeps its permission bits
//    (and its owner and group where the process may set them); a new one
//    gets 0666 less the umask.  A file with other hard links is replaced by
//    a new one under this name: the other names keep the old contents.
//  - A symbolic link: written through, as if its target had been named.
//    The link stays; a dangling link's target is created as a new file.
//  - A FIFO or a device: opened for writing as it is (without O_CREAT or
//    O_TRUNC) and written as a stream.  A FIFO's open waits for a reader,
//    as a shell's redirection does.
//  - A directory, a socket, a chain of more than 40 links, or a link that
//    the system follows to a file of no name it shows (/proc/PID/fd/N to a
//    removed file): refused.  So is a file that may be written but not
//    replaced: another user's file in a sticky directory such as /tmp
//    (neither the file nor the directory the process's, and no
//    CAP_FOWNER), or an append-only file.
//
// Nothing else is created, replaced or truncated.  Errors are one message,
// "cannot write NAME: REASON", NAME being the name as given.
#pragma once

#include <string>

namespace exp2f_output {

// Whether `name` can be written, to be asked before a long computation
// whose result goes there: resolves it and, for a file to be written
// atomically, creates and removes a temporary beside it.  Leaves nothing
// behind, and opens no FIFO or device (a reader would see its end).
// Returns "" or the error message.
std::string check(const std::string& name);

// Whether `name` is written to the process's stdout ("-", /dev/stdout, ...),
// where the command's other output then should not go.
bool is_stdout(const std::string& name);

// Writes data to `name` as above.  Returns "" or the error message.
std::string write(const std::string& name, const std::string& data);

}  // namespace exp2f_output
