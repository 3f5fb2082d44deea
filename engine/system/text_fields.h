// Reading the one-line text records the engine writes for itself (the frame
// log, the continue state): fields split at blanks, and whole numbers that must
// fill their field exactly.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>
#include <vector>

namespace pavonix {

// The fields of a line, split at one or more blanks.
inline std::vector<std::string_view> BlankSeparatedFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// A whole number in the given base that is the whole of text: no sign other
// than a leading minus, no blanks, nothing after it.  value is set only on
// success.
template <typename T>
bool ReadWholeNumber(std::string_view text, T& value, int base = 10) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value, base);
  return result.ec == std::errc() && result.ptr == end;
}

}  // namespace pavonix
