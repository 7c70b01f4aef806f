# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# cmake -DSOURCE=js -DPACKAGE=exp2f-js -P generate.cmake: the package's
# files made from the built .wasm files, once both are linked.
# inline.mjs and exp2f.cjs carry the bytes of both modules as hex;
# exp2f.cjs also the text of core.mjs, with its exports made plain
# declarations (core.mjs imports nothing and names no import.meta, so that
# the text is the same in a CommonJS module).  The .wasm files lose the
# execute bit the linker gives them.
foreach(name simd portable)
  if(name STREQUAL simd)
    set(file ${PACKAGE}/exp2f-simd.wasm)
  else()
    set(file ${PACKAGE}/exp2f.wasm)
  endif()
  file(CHMOD ${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  string(TOUPPER ${name} upper)
  file(READ ${file} EXP2F_${upper}_HEX HEX)
endforeach()

file(READ ${SOURCE}/core.mjs core)
# Without its heading comment, which ends at the first empty line.
string(FIND "${core}" "\n\n" end)
math(EXPR end "${end} + 2")
string(SUBSTRING "${core}" ${end} -1 core)
string(REGEX REPLACE "(^|\n)export " "\\1" core "${core}")
if(core MATCHES "(^|\n)(import|export)[ {*]" OR core MATCHES "import\\.meta|import\\(")
  message(FATAL_ERROR "generate.cmake: ${SOURCE}/core.mjs must import nothing and name no import.meta")
endif()
set(EXP2F_CORE "${core}")

foreach(output inline.mjs exp2f.cjs)
  file(READ ${SOURCE}/${output}.in text)
  string(CONFIGURE "${text}" text @ONLY)
  file(WRITE ${PACKAGE}/${output} "${text}")
endforeach()
