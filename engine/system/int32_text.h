// The platform's string-to-integer conversion: the command line's window
// handles and the settings dialog's interval are read by it.
#pragma once

#include <cstdint>
#include <string_view>

namespace pavonix {

// Reads a signed 32-bit whole number the way the platform's string-to-integer
// conversion does: leading spaces and a sign allowed, "$", "x", "X", "0x" or "0X"
// in front selects hexadecimal (up to eight digits, taken as a 32-bit pattern).
// Returns false, and leaves value alone, on any failure.
bool TryReadInt32(std::string_view text, int32_t& value);

}  // namespace pavonix
