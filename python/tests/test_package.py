# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
"""The package's build and linking."""

import ast
import ctypes
import os
import re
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
    assert len(lines) == 1 and lines[0].startswith("exp2f: the library's folder") and "complete checkout" in lines[0]


def test_the_stub_declares_what_the_extension_has():
    package = Path(exp2f.__file__).parent
    assert (package / "py.typed").is_file()
    tree = ast.parse((package / "_exp2f.pyi").read_text())
    declared = {node.target.id for node in tree.body if isinstance(node, ast.AnnAssign)}
    declared |= {node.name for node in tree.body if isinstance(node, ast.FunctionDef)}
    assert declared == {name for name in dir(_exp2f) if not name.startswith("__") or name == "__version__"}


# A user's program: the type a checker gives each call, and the calls it
# must refuse (three arguments, a casting that does not exist, a method that
# a one-argument ufunc lacks).
TYPED_CALLS = [
    ("exp2f.exp2f(np.float32(0.5))", r"numpy\.floating\[.*32Bit\]"),
    ("exp2f.exp2f(np.zeros(3, np.float32))", r"numpy\.ndarray\[Any, numpy\.dtype\[numpy\.floating\[.*32Bit\]\]\]"),
    ("exp2f.exp2f([0.5, 1.0], dtype=np.float32)", r"numpy\.ndarray\[Any, numpy\.dtype\[numpy\.floating\[.*32Bit\]\]\]"),
    ("exp2f.exp2f(np.zeros(3, np.float32), out=np.empty(3))",
     r"numpy\.ndarray\[Any, numpy\.dtype\[numpy\.floating\[.*64Bit\]\]\]"),
]
MISTYPED_CALLS = [
    "exp2f.exp2f(np.zeros(3), np.zeros(3), np.zeros(3))",
    "exp2f.exp2f(np.zeros(3), casting='sometimes')",
    "exp2f.exp2f.reduce(np.zeros(3))",
]


def test_a_type_checker_sees_the_ufuncs_signature(tmp_path):
    pytest.importorskip("mypy", reason="mypy is not installed (Debian: python3-mypy)")
    lines = ["import numpy as np", "import exp2f"]
    lines += [f"reveal_type({call})" for call, _ in TYPED_CALLS] + MISTYPED_CALLS
    program = tmp_path / "user.py"
    program.write_text("\n".join(lines) + "\n")
    run = subprocess.run([sys.executable, "-m", "mypy", "--cache-dir", os.devnull, "--no-error-summary",
                          "--hide-error-context", str(program)], capture_output=True, text=True, cwd=tmp_path)
    report = {}
    for line in run.stdout.splitlines():
        match = re.match(r".*user\.py:(\d+): (note|error): (.*)", line)
        if match and not match.group(3).startswith(("Possible overload", "    ")):
            report.setdefault(int(match.group(1)), []).append(match.group(3))
    for number, (call, revealed) in enumerate(TYPED_CALLS, start=3):
        assert [re.fullmatch(f'Revealed type is "{revealed}"', r) is not None for r in report.get(number, [])] == [True], \
            (call, report.get(number), run.stdout)
    for number, call in enumerate(MISTYPED_CALLS, start=3 + len(TYPED_CALLS)):
        assert any(r.endswith("]") for r in report.get(number, [])), (call, report.get(number), run.stdout)
