#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/package/memory_file_access.h"
#include "engine/package/package_fingerprint.h"
#include "engine/package/package_io.h"
#include "tests/unit/package_support.h"

namespace pavonix {
namespace {

std::optional<PackageFingerprint> Fingerprint(const test::Bytes& bytes) {
  MemoryFileAccess files;
  files.SetFile("p.mpf", bytes);
  PackageHeader header;
  std::copy(bytes.begin(), bytes.begin() + static_cast<long>(std::min(bytes.size(), kHeaderSize)),
            header.bytes.begin());
  return FingerprintPackage(files, "p.mpf", header);
}

TEST(PackageFingerprint, TellsChangedPackagesApart) {
  test::PackagePlan plan;
  plan.header.SetInterval(5);
  plan.slides = {test::Bytes(40, 1), test::Bytes(50, 2), test::Bytes(60, 3)};
  plan.sounds = {{0, test::Bytes(10, 9)}};
  const test::Bytes original = test::MakePackage(plan);
  const std::optional<PackageFingerprint> print = Fingerprint(original);
  ASSERT_TRUE(print.has_value());
  EXPECT_EQ(print->slides, 3);
  EXPECT_EQ(print->fileSize, static_cast<int64_t>(original.size()));

  // The settings are not the package's content: a changed interval keeps it.
  test::PackagePlan interval = plan;
  interval.header.SetInterval(30);
  EXPECT_EQ(Fingerprint(test::MakePackage(interval)), print);

  test::PackagePlan reordered = plan, replaced = plan, added = plan;
  std::swap(reordered.slides[0], reordered.slides[2]);
  replaced.slides[1] = test::Bytes(50, 7);  // same size, other bytes: the directory is the same
  added.slides.push_back(test::Bytes(5, 5));
  EXPECT_NE(Fingerprint(test::MakePackage(reordered)), print) << "reordered slides";
  EXPECT_NE(Fingerprint(test::MakePackage(added)), print) << "a slide more";
  // A slide replaced by one of the same size keeps directory and size: the
  // fingerprint is cheap, not a hash of every byte.
  EXPECT_EQ(Fingerprint(test::MakePackage(replaced)), print);

  MemoryFileAccess none;
  EXPECT_FALSE(FingerprintPackage(none, "missing.mpf", plan.header).has_value());
}

}  // namespace
}  // namespace pavonix
