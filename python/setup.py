# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
"""Builds the exp2f extension against the library as the library's CMake
builds it.

The library's compile options (no contraction, no fast-math, the batch
routine's instruction sets) have one definition, in the library's
CMakeLists.txt.  build_ext therefore configures the library, builds its
static position-independent library (exp2f_static, libexp2f.a) and links
the extension with it; it never compiles the library's sources itself.

The library is the repository root, the folder above this one, in a
checkout, and the folder libexp2f/ in a source distribution, into which
sdist copies the files that the library's build reads (LIBRARY_FILES).

Nothing is written into the source tree: the build folder and the
egg-info go to a temporary folder, removed when the command ends, unless
--build-base or --egg-base names another.  A read-only checkout installs.
"""

import atexit
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.sdist import sdist

HERE = Path(__file__).resolve().parent
# What the library's CMake reads when it builds exp2f_static alone (tests,
# tools and benchmarks off), and its license.
LIBRARY_FILES = ["CMakeLists.txt", "LICENSE", "README.md", "cmake", "include", "src"]
SDIST_LIBRARY = "libexp2f"  # the library's folder in a source distribution
ROOT = HERE / SDIST_LIBRARY if (HERE / SDIST_LIBRARY).is_dir() else HERE.parent


def fail(message):
    sys.exit("exp2f: " + message)


def check_root():
    needed = ["CMakeLists.txt", "include/exp2f.h", "src/s_exp2f.cpp"]
    missing = [p for p in needed if not (ROOT / p).is_file()]
    if missing:
        fail(f"the library's folder {ROOT} lacks {', '.join(missing)}; "
             "build from a complete checkout (pip install --no-build-isolation ./python) "
             "or from the source distribution (python3 -m build --sdist python)")


def scratch_folder():
    """A temporary folder for the build and the egg-info, removed at exit."""
    folder = tempfile.mkdtemp(prefix="exp2f-build-")
    atexit.register(shutil.rmtree, folder, ignore_errors=True)
    return folder


def library_version():
    check_root()
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"project\(exp2f\s+VERSION\s+([0-9.]+)", text)
    if not match:
        fail(f"no 'project(exp2f VERSION ...)' in {ROOT / 'CMakeLists.txt'}")
    return match.group(1)


class LibrarySdist(sdist):
    """An sdist that also carries the library, in libexp2f/, and LICENSE at
    its top, so that it builds a wheel with no checkout beside it."""

    def make_distribution(self):
        # The tree to archive is put together in the scratch folder, not
        # beside the sources, which may be read-only.
        name = self.distribution.get_fullname()
        tree = os.path.join(scratch, "sdist")
        self.make_release_tree(os.path.join(tree, name), self.filelist.files)
        self.archive_files = []
        for form in self.formats:
            archive = self.make_archive(os.path.join(self.dist_dir, name), form, root_dir=tree, base_dir=name,
                                        owner=self.owner, group=self.group)
            self.archive_files.append(archive)
            self.distribution.dist_files.append(("sdist", "", archive))

    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        check_root()
        target = Path(base_dir) / SDIST_LIBRARY
        for name in LIBRARY_FILES:
            source = ROOT / name
            if source.is_dir():
                shutil.copytree(source, target / name, ignore=shutil.ignore_patterns("__pycache__", "*.pyc"))
            else:
                target.mkdir(parents=True, exist_ok=True)
                shutil.copy2(source, target / name)
        license_file = Path(base_dir) / "LICENSE"
        license_file.unlink(missing_ok=True)  # a link to ../LICENSE in a checkout
        shutil.copy2(ROOT / "LICENSE", license_file)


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

scratch = scratch_folder()
setup(
    version=library_version(),
    packages=["exp2f"],
    package_data={"exp2f": ["py.typed", "*.pyi"]},
    ext_modules=[extension],
    cmdclass={"build_ext": CMakeBuildExt, "sdist": LibrarySdist},
    options={"build": {"build_base": os.path.join(scratch, "build")}, "egg_info": {"egg_base": scratch}},
)
