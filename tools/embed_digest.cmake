# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# Turns the committed digest of the reference model into a C++ source, so
# that `exp2f check` carries it: cmake -DIN=digest -DOUT=file.cpp -P this
file(STRINGS "${IN}" lines REGEX "^[0-9]+ [0-9a-f]+$")
file(STRINGS "${IN}" total REGEX "^total [0-9a-f]+$")
list(LENGTH lines count)
if(NOT count EQUAL 4096 OR NOT total)
  message(FATAL_ERROR "${IN}: expected 4096 chunk lines and a total")
endif()
set(body "")
set(index 0)
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([0-9]+) ([0-9a-f]+)$" _ "${line}")
  if(NOT CMAKE_MATCH_1 EQUAL index)
    message(FATAL_ERROR "${IN}: chunk ${CMAKE_MATCH_1} where ${index} was expected")
  endif()
  string(APPEND body "    0x${CMAKE_MATCH_2}ull,\n")
  math(EXPR index "${index} + 1")
endforeach()
string(REGEX REPLACE "^total ([0-9a-f]+)$" "0x\\1ull" total "${total}")
file(WRITE "${OUT}.tmp" "// Generated from tests/data/exp2f_model.digest by tools/embed_digest.cmake.
#include <cstdint>

namespace exp2f_check {
extern const std::uint64_t model_digest[4096] = {
${body}};
extern const std::uint64_t model_digest_total = ${total};
}  // namespace exp2f_check
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
