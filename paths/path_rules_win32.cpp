#include <windows.h>

#include "paths/path_rules.h"

namespace pavonix {

const LeadBytes& SystemLeadBytes() {
  // The ANSI code page is fixed for the life of the process, so it is asked once.
  static const LeadBytes lead = LeadBytes::From([](uint8_t b) { return IsDBCSLeadByte(b) != FALSE; });
  return lead;
}

}  // namespace pavonix
