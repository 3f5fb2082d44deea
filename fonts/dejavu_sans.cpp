/*
 * Hands out the font bytes linked into the program as a read-only span of their recorded size.
 */
#include "fonts/dejavu_sans.h"

#include <cstddef>

namespace pavonix {

namespace embedded {
extern const unsigned char kDejaVuSans[];
extern const std::size_t kDejaVuSansSize;
}  // namespace embedded

std::span<const uint8_t> DejaVuSansBytes() {
  return {embedded::kDejaVuSans, embedded::kDejaVuSansSize};
}

}  // namespace pavonix
