/*
 * Small file helpers for the Maker's tests: write and read whole files as bytes, and list a
 * folder's names.
 */
#include "tests/unit/maker_support.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace pavonix::test {

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // Sorting makes the listing independent of the order the directory gives.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace pavonix::test
