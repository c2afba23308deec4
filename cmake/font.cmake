# Extracts the IBM PC 8x8 font (code page 437) from the VGA BIOS image that
# Debian's seabios package installs, checks it, and writes it as C++ source.
# No font bytes live in the repository.
#   cmake -DROM=<vgabios-stdvga.bin> -DOUT=<font_table.cpp> -P font.cmake
set(expected_sha256 75c79a7e7fa423dda67ec6d6d76cec86b63f85677726368750c75b0920ddf319)
# The table opens with glyph 0 (blank) followed by glyph 1 (the smiling face).
set(signature 00000000000000007e81a581bd99817e)

if(NOT EXISTS "${ROM}")
  message(FATAL_ERROR "VGA BIOS image ${ROM} not found: install Debian's seabios package")
endif()
file(READ "${ROM}" rom HEX)
string(FIND "${rom}" "${signature}" at)
math(EXPR odd "${at} % 2")
if(at LESS 0 OR odd)
  message(FATAL_ERROR "8x8 font table not found in ${ROM}")
endif()
math(EXPR offset "${at} / 2")

# Check the table's bytes against the known digest.
execute_process(
  COMMAND dd "if=${ROM}" "of=${OUT}.bin" bs=1 skip=${offset} count=2048 status=none
  RESULT_VARIABLE dd_result)
file(SHA256 "${OUT}.bin" digest)
file(REMOVE "${OUT}.bin")
if(NOT dd_result EQUAL 0 OR NOT digest STREQUAL expected_sha256)
  message(FATAL_ERROR "8x8 font table in ${ROM} does not have the expected contents")
endif()

string(SUBSTRING "${rom}" ${at} 4096 table)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${table}")
file(WRITE "${OUT}.tmp"
  "// Generated at build time from the VGA BIOS image; do not edit.\n"
  "#include \"host/pc/font.hpp\"\n\n"
  "namespace host {\n\n"
  "const std::array<std::uint8_t, 2048> kFont8x8 = {\n${bytes}};\n\n"
  "}  // namespace host\n")
file(RENAME "${OUT}.tmp" "${OUT}")
