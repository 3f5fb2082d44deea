// Reading the interval that the user typed, the way the platform reads integers
// (TryReadInt32: leading blanks, a sign, decimal digits or hexadecimal ones after
// "$", "x" or "0x", a signed 32-bit range; anything else is not an integer).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/package/errors.h"

namespace pavonix {

// "'%s' is not a valid integer value", with the text in place of %s.
class EConvertError : public EPavonixError {
 public:
  explicit EConvertError(std::string_view text);
};

// The text as an integer; raises EConvertError when it is not one.
int32_t StrToInt(std::string_view text);

// The interval stored for a text: 5 when the text is not an integer (an empty
// one included), else the integer's low 16 bits, so that -1 is 65535 and 65536
// is 0.
uint16_t IntervalFromText(std::string_view text);

}  // namespace pavonix
