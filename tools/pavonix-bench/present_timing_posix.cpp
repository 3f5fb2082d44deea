/*
 * On builds without the Windows window system, the presenter timing is refused with a usage error.
 */
#include "tools/common/cli.h"
#include "tools/pavonix-bench/present_timing.h"

namespace pavonix::bench {

PresentTiming MeasurePresent(int32_t, int32_t, int) {
  throw cli::UsageError("--present measures the Windows presenter: run pavonix-bench.exe (under Wine here)");
}

}  // namespace pavonix::bench
