#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# wine.sh PROGRAM.exe ARGS...: runs a Windows test program under wine64, as
# the mingw64 toolchain's CMAKE_CROSSCOMPILING_EMULATOR, in the Wine prefix
# WINEPREFIX (created on first use).
#
# A Wine server that starts also starts Wine's background services, and
# those inherit the standard output of the program that started it, so
# CTest would wait for them (seconds, until the server goes idle) after each
# test.  Hence the server is started first, detached from the test's output
# and kept for 10 s after its last program, and each test then runs in
# about 0.1 s.
set -eu
: "${WINEPREFIX:?WINEPREFIX must be set}"
wine=${EXP2F_WINE64:-wine64}
server=${EXP2F_WINESERVER:-wineserver}
export WINEDEBUG=-all
"$server" -p10 </dev/null >/dev/null 2>&1 || true
"$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
exec "$wine" "$@"
