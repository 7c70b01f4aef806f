# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# cmake -DOBJDUMP=objdump -DARCHIVE=libexp2f_internals.a -DVARIANTS=src/exp2f_variants.h
#       -DFLAGS="consumer flags" -DFUSED_IN=regex -P check_instruction_sets.cmake
#
# The x86-64 machine code of the library's objects, each against its row of
# exp2f_variants.h (its file's options and whether it fuses), without
# running it:
#   - AVX-512 instructions (EVEX-encoded, or naming an opmask register) only
#     in the files whose options enable -mavx512f, and of those only the
#     extensions the options name: no AVX-512VL (an EVEX form of a packed
#     operation on XMM or YMM registers), BW or CD anywhere, DQ only where
#     -mavx512dq is named;
#   - no VEX-encoded instruction in the files compiled for SSE2 (-msse2),
#     unless the consumer's flags enable AVX;
#   - fused multiply-add only in the files whose row fuses, and there only
#     in the functions FUSED_IN names (the fast evaluations).
# objdump prints each instruction's bytes on one line (--insn-width), so
# that a line begins with the instruction's first byte: 0x62 is EVEX and
# 0xC4 or 0xC5 VEX in 64-bit code, after any address-size or segment prefix.
execute_process(COMMAND ${OBJDUMP} -d --insn-width=16 ${ARCHIVE} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -d ${ARCHIVE} failed")
endif()

file(STRINGS ${VARIANTS} rows REGEX "^EXP2F_VARIANT\\(")
set(row_regex "^EXP2F_VARIANT\\(([a-z0-9_]+), ([a-z]+), ([a-z0-9_]+), \"([^\"]*)\", \"([^\"]*)\", ([0-9]+), ([01])\\)")

set(prefixes "(([23][6e]|6[4-7]) )*")
set(evex "\t${prefixes}62 [^\t]*\t|%k[0-7]")
set(vex "\t${prefixes}c[45] [^\t]*\t")
set(fused "\tvf(n)?m(add|sub)")
# AVX-512VL: an EVEX instruction with no ZMM operand but for the scalar
# forms (s[sd], the conversions and moves of one element), AVX-512F's.
set(scalar_forms "\t(v[a-z0-9]*s[sd]|vcvtu?si2s[sd][lq]?|vcvtt?s[sd]2u?si|vmov[dq]|vpextr[bwdq]|vpinsr[bwdq]|vextractps|vinsertps|vmov(hl|lh)ps|vmov[hl]p[sd]) ")
# Mnemonics of AVX-512DQ, BW and CD (512-bit forms, opmask operations).
set(dq "\tv(reduce|range|fpclass)p|\tvcvtt?p[sd]2u?qq|\tvcvtu?qq2p|\tvpmullq|\tv(extract|insert)[fi](32x8|64x2)|\tvbroadcast[fi](32x2|32x8|64x2)|\tvpmov(m2[dq]|[dq]2m)|\tk[a-z]+b |\tv(and|andn|or|xor)p[sd] [^\n]*zmm")
set(bw "\tvp(add|sub|min|max|avg|sll|srl|sra|mul|abs|cmp|broadcast|alignr|maddubs|sadbw|test|perm|blendm|shufb)[a-z0-9]*[bw] [^\n]*%zmm|\tvp(pack|maddwd|unpck[lh](bw|wd)|shuf[hl]w|s[lr]ldq)[^\n]*%zmm|\tvmovdqu(8|16)|\tvpmov(zx|sx)bw|\tvpmov(m2[bw]|[bw]2m)|\tk[a-z]+[dq] ")
set(cd "\tvp(conflict|lzcnt)|\tvpbroadcastm")

set(bad "")
set(checked 0)
foreach(row IN LISTS rows)
  if(NOT row MATCHES "${row_regex}")
    message(FATAL_ERROR "${VARIANTS}: a row not of the form EXP2F_VARIANT(name, kind, arch, \"file\", \"options\", lanes, fuses): ${row}")
  endif()
  set(name ${CMAKE_MATCH_1})
  set(arch ${CMAKE_MATCH_3})
  get_filename_component(member ${CMAKE_MATCH_4} NAME)
  set(options " ${CMAKE_MATCH_5} ")
  set(fuses ${CMAKE_MATCH_7})
  if(NOT arch MATCHES "^(any|x86_64)$")
    continue()
  endif()
  # The member's listing: from its "NAME.o:  file format" line to the next.
  string(REGEX MATCH "\n${member}\\.o: +file format[^\n]*\n(.*)" tail "${listing}")
  if(NOT tail)
    message(FATAL_ERROR "${ARCHIVE}: no member ${member}.o (row ${name})")
  endif()
  set(code "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "\n[^\n\t]+\\.o: +file format.*" "" code "${code}")
  string(REGEX REPLACE "[][;]" "_" code "${code}")
  math(EXPR checked "${checked} + 1")

  set(rules)
  if(options MATCHES " -mavx512f ")
    list(APPEND rules "bw:AVX-512BW" "cd:AVX-512CD")
    if(NOT options MATCHES " -mavx512dq ")
      list(APPEND rules "dq:AVX-512DQ")
    endif()
  else()
    list(APPEND rules "evex:AVX-512")
  endif()
  if(options MATCHES " -msse2 " AND NOT FLAGS MATCHES "-march|-mavx")
    list(APPEND rules "vex:AVX (VEX)")
  endif()
  if(NOT fuses)
    list(APPEND rules "fused:fused multiply-add")
  endif()
  # Fused operations outside the fast evaluations' functions.
  set(outside "")
  string(REPLACE "\n\n" ";" blocks "${code}")
  foreach(block IN LISTS blocks)
    if(NOT block MATCHES "^[0-9a-f]+ <(${FUSED_IN})>:")
      string(APPEND outside "${block}\n")
    endif()
  endforeach()
  string(REGEX MATCHALL "[^\n]*(${fused})[^\n]*" found "${outside}")
  if(options MATCHES " -mavx512f ")
    string(REGEX MATCHALL "[^\n]*\t${prefixes}62 [^\n]*" evex_lines "${code}")
    foreach(line IN LISTS evex_lines)
      # 512 bits wide by its EVEX prefix (L'L = 10, bits 6-5 of its fourth
      # byte, which also holds the rounding of the forms with embedded
      # rounding, 512-bit or scalar alone): AVX-512F, such as vcvtpd2ps
      # from a 512-bit memory operand into a ymm register.
      if(NOT line MATCHES "zmm" AND NOT line MATCHES "${scalar_forms}"
         AND NOT line MATCHES "\t${prefixes}62 [0-9a-f][0-9a-f] [0-9a-f][0-9a-f] [45cd][0-9a-f] ")
        string(APPEND bad "  ${member}.o (${name}): AVX-512VL: ${line}\n")
        break()
      endif()
    endforeach()
  endif()
  if(found)
    list(GET found 0 first)
    string(APPEND bad "  ${member}.o: fused multiply-add outside the fast evaluations: ${first}\n")
  endif()
  foreach(rule IN LISTS rules)
    string(REPLACE ":" ";" rule "${rule}")
    list(GET rule 0 pattern)
    list(GET rule 1 what)
    string(REGEX MATCHALL "[^\n]*(${${pattern}})[^\n]*" found "${code}")
    if(found)
      list(LENGTH found n)
      list(GET found 0 first)
      string(APPEND bad "  ${member}.o (${name}): ${n} lines of ${what}, first: ${first}\n")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "${ARCHIVE}: instructions outside the sets their files are built for:\n${bad}")
endif()
if(checked EQUAL 0)
  message(FATAL_ERROR "${ARCHIVE}: no x86-64 row of ${VARIANTS} found in it")
endif()
message(STATUS "${ARCHIVE}: ${checked} objects, each within the instruction sets of its row")
