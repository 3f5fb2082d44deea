/*
 * Times the full read of one picture file. The bytes are loaded once outside the clock. They are
 * then decoded from memory repetitions times, and the median wall-clock time is kept along with
 * the size and format of the last decode. Decoder failures are raised again as cli::ToolError.
 */
#include "tools/pavonix-bench/picture_timing.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/package/errors.h"
#include "pictures/picture_decoder.h"
#include "tools/common/cli.h"

namespace pavonix::bench {

PictureTiming MeasurePicture(const std::string& path, int repetitions) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file read to its end leaves eof set, which is not an error; only a failure before the end
  // means the read broke off.
  if (!in && !in.eof()) throw cli::ToolError(path + ": cannot read the file");
  PictureTiming timing;
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i) {
    const auto start = std::chrono::steady_clock::now();
    try {
      const pictures::Picture picture = pictures::ReadPicture(data, path);
      timing.width = picture.pixels.Width();
      timing.height = picture.pixels.Height();
      timing.format = pictures::FormatName(picture.info.format);
    } catch (const pictures::PictureError& e) {
      throw cli::ToolError(e.what());
    } catch (const EPavonixError& e) {
      throw cli::ToolError(path + ": " + e.what());
    }
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  // nth_element puts the middle value in place without a full sort; with 4 times it takes index 2,
  // the upper of the two middle ones.
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  timing.readMs = times[times.size() / 2];
  return timing;
}

}  // namespace pavonix::bench
