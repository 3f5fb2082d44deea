// DejaVu Sans, the typeface of captions, as the bytes of its TrueType file compiled
// into the program (from Debian's fonts-dejavu-core), ready for FT_New_Memory_Face.
#pragma once

#include <cstdint>
#include <span>

namespace pavonix {

std::span<const uint8_t> DejaVuSansBytes();

}  // namespace pavonix
