# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
"""The package's build and linking."""

import ctypes
import shutil
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

import exp2f
from exp2f import _exp2f

PYTHON_DIR = Path(__file__).resolve().parents[1]


def test_library_symbols_stay_inside_the_extension():
    # Bound within the extension (--exclude-libs): neither exported to the
    # process nor replaceable by another exp2f_array.
    ext = ctypes.CDLL(_exp2f.__file__)
    assert not hasattr(ext, "exp2f_array")


def test_import_keeps_subnormals():
    # A link with -ffast-math or -Ofast would add start-up code that turns
    # on flush-to-zero for the whole process when the extension is loaded.
    tiny = np.array([2.0**-149], dtype=np.float32)
    assert (tiny * np.float32(1.0))[0] != 0


def test_private_batch_helper_checks_its_arguments():
    x = np.ones(4, dtype=np.float32)
    with pytest.raises(TypeError, match="C-contiguous native float32"):
        _exp2f._array(np.empty(4), x)
    with pytest.raises(TypeError, match="C-contiguous native float32"):
        _exp2f._array(np.empty(8, dtype=np.float32)[::2], x)
    with pytest.raises(ValueError, match="differ in size"):
        _exp2f._array(np.empty(3, dtype=np.float32), x)
    buffer = np.ones(5, dtype=np.float32)
    with pytest.raises(ValueError, match="overlaps"):
        _exp2f._array(buffer[1:], buffer[:4])


def test_version_is_the_library_version():
    text = (PYTHON_DIR.parent / "CMakeLists.txt").read_text()
    assert f"project(exp2f VERSION {exp2f.__version__} " in text


def test_a_folder_outside_its_checkout_says_so_in_one_line(tmp_path):
    copy = tmp_path / "python"
    shutil.copytree(PYTHON_DIR, copy, ignore=shutil.ignore_patterns("build", "*.egg-info", "__pycache__"))
    run = subprocess.run([sys.executable, "setup.py", "--version"], cwd=copy, capture_output=True, text=True)
    assert run.returncode != 0
    lines = run.stderr.strip().splitlines()
    assert len(lines) == 1 and lines[0].startswith("exp2f: the repository root") and "complete checkout" in lines[0]
