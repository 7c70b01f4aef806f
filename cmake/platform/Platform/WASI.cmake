# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# CMake 3.25 knows no WASI system: programs are .wasm modules, and there
# are no shared libraries.
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS FALSE)
