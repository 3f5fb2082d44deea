// The input is what a user might type into the interval edit.  The platform's
// integer reading must agree with a plain reference that parses with 64-bit
// arithmetic, and the two readings built on it must follow from that.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "engine/settings/integer_text.h"
#include "engine/system/int32_text.h"

namespace {

// Blanks, a sign, then decimal digits or hexadecimal ones after "$", "x", "X",
// "0x" or "0X"; nothing else.  Decimal must fit a signed 32-bit integer;
// hexadecimal digits give a 32-bit pattern (up to 0xFFFFFFFF), negated as such.
std::optional<int32_t> Reference(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  int64_t sign = 1;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) sign = s[i++] == '-' ? -1 : 1;
  int base = 10;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    i += 1;
  } else if (s.substr(i, 2) == "0x" || s.substr(i, 2) == "0X") {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    value = value * base + digit;
    if (value > int64_t{0xFFFFFFFF}) return std::nullopt;  // also stops any 64-bit overflow
  }
  if (base == 16) {
    const uint32_t bits = static_cast<uint32_t>(value);
    return static_cast<int32_t>(sign < 0 ? 0u - bits : bits);
  }
  value *= sign;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pavonix;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<int32_t> expected = Reference(text);

  int32_t value = 12345;
  const bool read = TryReadInt32(text, value);
  if (read != expected.has_value()) std::abort();
  if (read && value != *expected) std::abort();
  if (!read && value != 12345) std::abort();  // a failed reading leaves the value alone

  bool raised = false;
  try {
    if (StrToInt(text) != value) std::abort();
  } catch (const EConvertError&) {
    raised = true;
  }
  if (raised == read) std::abort();

  const uint16_t interval = IntervalFromText(text);
  if (interval != (read ? static_cast<uint16_t>(static_cast<uint32_t>(value)) : 5)) std::abort();
  return 0;
}
