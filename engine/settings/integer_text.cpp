#include "engine/settings/integer_text.h"

#include "engine/system/int32_text.h"

namespace pavonix {

namespace {

std::string NotAnIntegerMessage(std::string_view text) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely about a chain of "+".
  std::string message = "'";
  message.append(text);
  message.append("' is not a valid integer value");
  return message;
}

}  // namespace

EConvertError::EConvertError(std::string_view text) : EPavonixError(NotAnIntegerMessage(text)) {}

int32_t StrToInt(std::string_view text) {
  int32_t value = 0;
  if (!TryReadInt32(text, value)) throw EConvertError(text);
  return value;
}

uint16_t IntervalFromText(std::string_view text) {
  int32_t value = 5;
  if (!TryReadInt32(text, value)) value = 5;
  return static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu);
}

}  // namespace pavonix
