# Writes a C++ source that holds the bytes of INPUT as an array and defines
# FUNCTION (a function returning them as std::span<const uint8_t>) in
# namespace NAMESPACE. Run as: cmake -DINPUT=... -DOUTPUT=... -DFUNCTION=...
# -DNAMESPACE=... -DHEADER=... -P embed_file.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
# Sixteen bytes a line keep the generated file readable in an editor.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
get_filename_component(input_name ${INPUT} NAME)
file(WRITE ${OUTPUT}.tmp
  "// Generated from ${input_name} at build time; do not edit.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace ${NAMESPACE} {\n"
  "namespace {\n"
  "alignas(16) const uint8_t kBytes[${size}] = {\n${bytes}\n};\n"
  "}  // namespace\n\n"
  "std::span<const uint8_t> ${FUNCTION}() { return {kBytes, sizeof kBytes}; }\n\n"
  "}  // namespace ${NAMESPACE}\n")
# Only a changed song rebuilds what includes it.
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
