# Writes a C++ source that defines a file's bytes as an array:
#   cmake -DINPUT=<file> -DOUTPUT=<source.cpp> -DSYMBOL=<name> -P embed_bytes.cmake
# gives `extern const unsigned char <name>[]` and `extern const std::size_t <name>Size`
# in namespace pavonix::embedded.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line: editors and diffs cope badly with one line of megabytes.
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp "// Generated from ${INPUT}; do not edit.
#include <cstddef>

namespace pavonix::embedded {
extern const unsigned char ${SYMBOL}[${size}] = {
${bytes}};
extern const std::size_t ${SYMBOL}Size = ${size};
}  // namespace pavonix::embedded
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
