// X errors are counted for each connection: the shared-memory probe of one
// presenter must not be misled by an error on another connection.
#include <gtest/gtest.h>

#include "engine/x11/x11_errors.h"

namespace pavonix::x11 {
namespace {

TEST(XErrors, EachConnectionCountsOnlyItsOwnErrors) {
  // Made-up connections: the count never looks inside them.
  auto* mine = reinterpret_cast<_XDisplay*>(0x1000);
  auto* other = reinterpret_cast<_XDisplay*>(0x2000);
  const uint64_t before = XErrorCount(mine);
  x11_errors_detail::CountError(other);
  x11_errors_detail::CountError(other);
  EXPECT_EQ(XErrorCount(mine), before) << "errors on another connection";
  x11_errors_detail::CountError(mine);
  EXPECT_EQ(XErrorCount(mine), before + 1);
  EXPECT_EQ(XErrorCount(reinterpret_cast<_XDisplay*>(0x3000)), 0u);
}

}  // namespace
}  // namespace pavonix::x11
