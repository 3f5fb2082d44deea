#include "engine/system/os_version.h"

namespace pavonix {

// Maps major, minor and platform id to the header's class numbers; any major version outside 3 to
// 5 gives 1.
uint8_t ClassifyOSVersion(uint32_t major, uint32_t minor, uint32_t platformId) {
  constexpr uint32_t kPlatformNT = 2;
  switch (major) {
    case 3:
      return 3;
    case 4:
      // Version 4.0 is NT 4.0 only on platform 2, and 95 otherwise.
      if (minor == 0) return platformId == kPlatformNT ? 4 : 0;
      return minor == 10 ? 1 : 2;
    case 5:
      return minor == 0 ? 6 : 5;
    default:
      return 1;
  }
}

}  // namespace pavonix
