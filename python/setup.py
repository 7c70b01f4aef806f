# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
"""Builds the exp2f extension against the library as the repository's CMake
builds it.

The library's compile options (no contraction, no fast-math, the batch
routine's instruction sets) have one definition, in the repository's
CMakeLists.txt.  build_ext therefore configures the repository root, the
folder above this one, builds its static position-independent library
(exp2f_static, libexp2f.a) and links the extension with it; it never compiles
the library's sources itself.
"""

import hashlib
import os
import re
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent  # the repository root: python/..


def fail(message):
    sys.exit("exp2f: " + message)


def check_root():
    needed = ["CMakeLists.txt", "include/exp2f.h", "src/s_exp2f.cpp"]
    missing = [p for p in needed if not (ROOT / p).is_file()]
    if missing:
        fail(f"the repository root {ROOT} lacks {', '.join(missing)}; "
             "build from a complete checkout (pip install --no-build-isolation ./python)")


def library_version():
    check_root()
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"project\(exp2f\s+VERSION\s+([0-9.]+)", text)
    if not match:
        fail(f"no 'project(exp2f VERSION ...)' in {ROOT / 'CMakeLists.txt'}")
    return match.group(1)


class CMakeBuildExt(build_ext):
    def finalize_options(self):
        super().finalize_options()
        # The extension is one file: compile it every time, so that a build
        # with other flags never reuses an object compiled with the old ones.
        self.force = True

    def build_extension(self, ext):
        check_root()
        import numpy

        # One CMake build per compiler and flags: CMake reads CC, CXX and the
        # *FLAGS variables only when it first configures a build folder.
        key = "\0".join(os.environ.get(v, "") for v in ("CC", "CXX", "CFLAGS", "CXXFLAGS", "LDFLAGS"))
        cmake_dir = Path(self.build_temp).resolve() / ("libexp2f-" + hashlib.sha256(key.encode()).hexdigest()[:12])
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(cmake_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DEXP2F_BUILD_TESTS=OFF", "-DEXP2F_BUILD_TOOLS=OFF",
            "-DEXP2F_BUILD_BENCHMARKS=OFF", "-DEXP2F_BUILD_SHARED=OFF",
        ]
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(os.cpu_count() or 1, 8)))
        build = ["cmake", "--build", str(cmake_dir), "--target", "exp2f_static", "-j", jobs]
        for command in (configure, build):
            try:
                subprocess.run(command, check=True)
            except FileNotFoundError:
                fail("cmake (3.25 or later) is needed to build the library; on Debian: apt install cmake")
            except subprocess.CalledProcessError as error:
                fail(f"'{' '.join(command)}' failed with exit status {error.returncode}")
        archive = cmake_dir / "libexp2f.a"
        if not archive.is_file():
            fail(f"the library's build gave no {archive}")

        ext.include_dirs += [str(ROOT / "include"), numpy.get_include()]
        ext.extra_objects = [str(archive)]
        ext.depends.append(str(archive))  # relink when the library changes
        super().build_extension(ext)


extension = Extension(
    "exp2f._exp2f",
    sources=["src/exp2f_ufunc.c"],
    define_macros=[("EXP2F_PY_VERSION", '"' + library_version() + '"')],
    # The loop's own code: -O3 vectorises the scan for arguments whose flags
    # matter; -fno-builtin-exp2f keeps every call of exp2f a call into the
    # library, as its CMake package asks of consumers.
    extra_compile_args=["-O3", "-fno-builtin-exp2f", "-Wall", "-Wextra"],
    # --exclude-libs,ALL: the library's symbols (exp2f, exp2f_array) are
    # bound inside the extension and not exported, so that neither the C
    # library's exp2f, loaded earlier by Python, replaces them for the
    # extension's calls, nor the extension's replaces anyone else's.
    # The trailing options cancel -ffast-math / -Ofast that CFLAGS or
    # LDFLAGS may put on the link line: with those, GCC links start-up code
    # that turns on flush-to-zero for the whole Python process.
    extra_link_args=["-Wl,--exclude-libs,ALL", "-fno-fast-math",
                     "-fno-unsafe-math-optimizations", "-O2"],
)

setup(
    version=library_version(),
    packages=["exp2f"],
    ext_modules=[extension],
    cmdclass={"build_ext": CMakeBuildExt},
)
