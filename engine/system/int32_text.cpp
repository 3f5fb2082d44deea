/*
 * Reads decimal or hexadecimal text into an int32. It builds the magnitude in 64 bits and stops
 * once that passes 32 bits, then applies the sign per base.
 */
#include "engine/system/int32_text.h"

namespace pavonix {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool TryReadInt32(std::string_view text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Nothing left after the sign or prefix fails: "", "-" and "0x" all do. A trailing space fails
  // later as a non-digit.
  if (i == text.size()) return false;

  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) return false;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // Checking after each digit keeps the uint64 from overflowing: nine hex digits, or decimal
    // 4294967296, fail here.
    if (magnitude > 0xFFFFFFFFull) return false;
  }
  int64_t result;
  if (hex) {
    // Hexadecimal digits give a 32-bit pattern: $FFFFFFFF is -1, -$1 is -1 too.
    uint32_t bits = static_cast<uint32_t>(magnitude);
    // Unsigned negation wraps, so -$1 gives bits 0xFFFFFFFF, which is -1.
    if (negative) bits = 0u - bits;
    result = static_cast<int32_t>(bits);
  } else {
    result = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    // "-2147483648" passes and "2147483648" fails; 3000000000 passed the 32-bit check above but
    // fails here.
    if (result > INT32_MAX || result < INT32_MIN) return false;
  }
  value = static_cast<int32_t>(result);
  return true;
}

}  // namespace pavonix
