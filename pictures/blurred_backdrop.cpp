#include "pictures/blurred_backdrop.h"

#include <algorithm>
#include <vector>

#include "pictures/area_scaler.h"

namespace pavonix::pictures {
namespace {

int32_t CeilDiv(int32_t a, int32_t b) { return (a + b - 1) / b; }

// The middle of photo with the shape of a w x h area.
TRect MiddleWithShape(const Bitmap& photo, int32_t w, int32_t h) {
  const int64_t pw = photo.Width(), ph = photo.Height();
  if (pw * h > ph * w) {  // wider than the area: the sides go
    const auto cw = static_cast<int32_t>(std::clamp<int64_t>((ph * w + h / 2) / h, 1, pw));
    const int32_t x = (photo.Width() - cw) / 2;
    return {x, 0, x + cw, photo.Height()};
  }
  const auto ch = static_cast<int32_t>(std::clamp<int64_t>((pw * h + w / 2) / w, 1, ph));
  const int32_t y = (photo.Height() - ch) / 2;
  return {0, y, photo.Width(), y + ch};
}

// One box blur along rows (step 3, count per row) or columns; edges repeat the
// border pixel.  Each output is the rounded mean of 2 * radius + 1 inputs.
void BoxPass(uint8_t* first, size_t lines, size_t lineStep, int32_t length, size_t step, int32_t radius,
             std::vector<uint8_t>& line) {
  const uint32_t taps = 2 * static_cast<uint32_t>(radius) + 1;
  line.resize(static_cast<size_t>(length));
  for (size_t l = 0; l < lines; ++l) {
    for (int channel = 0; channel < 3; ++channel) {
      uint8_t* p = first + l * lineStep + static_cast<size_t>(channel);
      for (int32_t i = 0; i < length; ++i) line[static_cast<size_t>(i)] = p[static_cast<size_t>(i) * step];
      auto at = [&](int32_t i) { return uint32_t{line[static_cast<size_t>(std::clamp(i, 0, length - 1))]}; };
      uint32_t sum = 0;
      for (int32_t i = -radius; i <= radius; ++i) sum += at(i);
      for (int32_t i = 0; i < length; ++i) {
        p[static_cast<size_t>(i) * step] = static_cast<uint8_t>((sum + taps / 2) / taps);
        sum += at(i + radius + 1);
        sum -= at(i - radius);
      }
    }
  }
}

// Source positions for enlarging n samples to m, pixel centres on pixel
// centres: the sample to the left and the weight of the one after it, in 256ths.
struct Tap {
  int32_t index = 0;
  uint32_t weight = 0;
};
std::vector<Tap> Taps(int32_t n, int32_t m) {
  std::vector<Tap> taps(static_cast<size_t>(m));
  for (int32_t i = 0; i < m; ++i) {
    // (i + 1/2) * n / m - 1/2, in 256ths of a sample.
    const int64_t pos = ((2 * int64_t{i} + 1) * n * 256 - int64_t{m} * 256) / (2 * int64_t{m});
    const int64_t clamped = std::clamp<int64_t>(pos, 0, int64_t{n - 1} * 256);
    taps[static_cast<size_t>(i)] = {static_cast<int32_t>(clamped >> 8), static_cast<uint32_t>(clamped & 255)};
  }
  return taps;
}

// Enlarges small into area of target bilinearly.
void Enlarge(const Bitmap& small, Bitmap& target, const TRect& area) {
  const std::vector<Tap> xs = Taps(small.Width(), area.Width());
  const std::vector<Tap> ys = Taps(small.Height(), area.Height());
  std::vector<uint32_t> mixed(static_cast<size_t>(small.Width()) * 3);  // a row mixed vertically, in 256ths
  const int32_t lastX = small.Width() - 1, lastY = small.Height() - 1;
  for (int32_t y = 0; y < area.Height(); ++y) {
    const Tap ty = ys[static_cast<size_t>(y)];
    const uint8_t* a = small.Row(ty.index);
    const uint8_t* b = small.Row(std::min(ty.index + 1, lastY));
    for (size_t i = 0; i < mixed.size(); ++i) mixed[i] = a[i] * (256 - ty.weight) + b[i] * ty.weight;
    uint8_t* out = target.Row(area.Top + y) + 3 * static_cast<size_t>(area.Left);
    for (int32_t x = 0; x < area.Width(); ++x) {
      const Tap tx = xs[static_cast<size_t>(x)];
      const size_t l = 3 * static_cast<size_t>(tx.index), r = 3 * static_cast<size_t>(std::min(tx.index + 1, lastX));
      for (size_t c = 0; c < 3; ++c) {
        const uint32_t v = mixed[l + c] * (256 - tx.weight) + mixed[r + c] * tx.weight;
        out[3 * static_cast<size_t>(x) + c] = static_cast<uint8_t>((v + 32768) >> 16);
      }
    }
  }
}

}  // namespace

void BoxBlur3(Bitmap& picture, int32_t radius) {
  if (picture.IsEmpty() || radius < 1) return;
  std::vector<uint8_t> line;
  for (int pass = 0; pass < 3; ++pass) {
    BoxPass(picture.Data(), static_cast<size_t>(picture.Height()), picture.Stride(), picture.Width(), 3, radius,
            line);
    BoxPass(picture.Data(), static_cast<size_t>(picture.Width()), 3, picture.Height(), picture.Stride(), radius,
            line);
  }
}

void DrawBackdrop(Bitmap& slide, const TRect& area, const Bitmap& photo) {
  const TRect target = IntersectRect(area, slide.Bounds());
  if (target.IsEmpty() || photo.IsEmpty()) return;
  const TRect middle = MiddleWithShape(photo, target.Width(), target.Height());
  // The reduced copy: never larger than the part of the photo it comes from.
  const PictureSize reduced{std::min(CeilDiv(target.Width(), kBackdropReduction), middle.Width()),
                            std::min(CeilDiv(target.Height(), kBackdropReduction), middle.Height())};
  AreaScaler scaler({middle.Width(), middle.Height()}, reduced);
  for (int32_t y = middle.Top; y < middle.Bottom; ++y) scaler.AddRow(photo.Row(y) + 3 * static_cast<size_t>(middle.Left));
  Bitmap& small = scaler.Result();
  BoxBlur3(small, std::max(1, CeilDiv(small.Height(), kBackdropBlurShare)));
  for (int32_t y = 0; y < small.Height(); ++y) {
    uint8_t* row = small.Row(y);
    for (size_t i = 0; i < 3 * static_cast<size_t>(small.Width()); ++i) {
      row[i] = static_cast<uint8_t>((row[i] * kBackdropBrightness + 128) >> 8);
    }
  }
  Enlarge(small, slide, target);
}

}  // namespace pavonix::pictures
