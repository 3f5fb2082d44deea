/*
 * Composes slides from decoded photos: Fitted scales a photo down within the screen, Filled scales
 * the centred part with the screen's shape to the screen, and Blurred and Paired paste fitted
 * photos over backdrops drawn from them. Sizes are cross-multiplied in 64-bit integers, so
 * products of two sides cannot overflow.
 */
#include "pictures/slide_layout.h"

#include <algorithm>

#include "pictures/blurred_backdrop.h"

namespace pavonix::pictures {
namespace {

PictureSize SizeOf(const Bitmap& b) { return {b.Width(), b.Height()}; }

// The part r of photo, scaled down to size (a copy when it is that size).
Bitmap ScaledPart(const Bitmap& photo, const TRect& r, PictureSize size) {
  // A part already at the target size has its rows copied directly, three bytes per pixel,
  // skipping the scaler.
  if (size == PictureSize{r.Width(), r.Height()}) {
    Bitmap copy(size.width, size.height);
    for (int32_t y = 0; y < size.height; ++y) {
      std::copy_n(photo.Row(r.Top + y) + 3 * static_cast<size_t>(r.Left), 3 * static_cast<size_t>(size.width),
                  copy.Row(y));
    }
    return copy;
  }
  AreaScaler scaler({r.Width(), r.Height()}, size);
  for (int32_t y = r.Top; y < r.Bottom; ++y) scaler.AddRow(photo.Row(y) + 3 * static_cast<size_t>(r.Left));
  return std::move(scaler.Result());
}

Bitmap Fitted(const Bitmap& photo, PictureSize box) {
  return ScaledPart(photo, photo.Bounds(), FitWithin(SizeOf(photo), box));
}

void Paste(Bitmap& slide, const Bitmap& picture, int32_t x, int32_t y) {
  for (int32_t row = 0; row < picture.Height(); ++row) {
    std::copy_n(picture.Row(row), 3 * static_cast<size_t>(picture.Width()),
                slide.Row(y + row) + 3 * static_cast<size_t>(x));
  }
}

// The middle of the photo with the screen's shape.
TRect CoverPart(PictureSize photo, PictureSize screen) {
  const int64_t w = photo.width, h = photo.height, sw = screen.width, sh = screen.height;
  // A wider photo keeps its full height and a centred width of h*sw/sh, rounded. For example,
  // 4000x2000 on 1920x1080 gives cw = (3840000+540)/1080 = 3556 and x = 222.
  if (w * sh > h * sw) {
    const auto cw = static_cast<int32_t>(std::clamp<int64_t>((h * sw + sh / 2) / sh, 1, w));
    const int32_t x = (photo.width - cw) / 2;
    return {x, 0, x + cw, photo.height};
  }
  const auto ch = static_cast<int32_t>(std::clamp<int64_t>((w * sh + sw / 2) / sw, 1, h));
  const int32_t y = (photo.height - ch) / 2;
  return {0, y, photo.width, y + ch};
}

Bitmap Blurred(const Bitmap& photo, PictureSize screen) {
  const Bitmap fitted = Fitted(photo, screen);
  Bitmap slide(screen.width, screen.height);
  const int32_t x = (screen.width - fitted.Width()) / 2, y = (screen.height - fitted.Height()) / 2;
  // Where the photo covers the slide the backdrop would be drawn for nothing.
  if (fitted.Width() != screen.width || fitted.Height() != screen.height) DrawBackdrop(slide, slide.Bounds(), fitted);
  Paste(slide, fitted, x, y);
  return slide;
}

}  // namespace

bool FillKeepsEnough(PictureSize photo, PictureSize screen, int32_t lossPercent) {
  // A photo smaller than the screen on either side would need enlarging, so it never fills.
  if (photo.width < screen.width || photo.height < screen.height) return false;
  const int64_t w = photo.width, h = photo.height, sw = screen.width, sh = screen.height;
  // Covering keeps sw*h / (w*sh) of a wider photo and w*sh / (sw*h) of a taller one.
  const int64_t big = std::max(w * sh, sw * h), small = std::min(w * sh, sw * h);
  // The lost share (big - small) / big is compared without division. For example, 4000x3000 on
  // 1920x1080 gives 5760000 and 4320000, a loss of 25 %, too much for the default 12.
  return 100 * (big - small) <= int64_t{lossPercent} * big;
}

Arrangement ArrangementFor(PictureSize photo, PictureSize screen, Around around, int32_t fillLoss) {
  switch (around) {
    case Around::Black: return Arrangement::Fitted;
    case Around::Fill: return FillKeepsEnough(photo, screen, fillLoss) ? Arrangement::Filled : Arrangement::Blurred;
    case Around::Blur:
    case Around::Pair: return Arrangement::Blurred;
  }
  return Arrangement::Fitted;
}

PictureSize WorkingSize(PictureSize photo, PictureSize screen, Arrangement arrangement) {
  // With a loss of 100, only enlargement is ruled out; a Filled photo that would need it is fitted
  // instead.
  if (arrangement != Arrangement::Filled || !FillKeepsEnough(photo, screen, 100)) return FitWithin(photo, screen);
  const int64_t w = photo.width, h = photo.height, sw = screen.width, sh = screen.height;
  // Rounded up, so that the photo still covers the screen.
  if (w * sh >= h * sw) {
    return {static_cast<int32_t>(std::clamp<int64_t>((w * sh + h - 1) / h, sw, w)), screen.height};
  }
  return {screen.width, static_cast<int32_t>(std::clamp<int64_t>((h * sw + w - 1) / w, sh, h))};
}

Bitmap ComposeAlone(const Bitmap& photo, PictureSize screen, Arrangement arrangement) {
  switch (arrangement) {
    case Arrangement::Filled:
      // This is checked again because the photo given may be a smaller working copy; if it no
      // longer covers the screen, it goes on a blurred backdrop.
      if (FillKeepsEnough(SizeOf(photo), screen, 100)) {
        return ScaledPart(photo, CoverPart(SizeOf(photo), screen), screen);
      }
      return Blurred(photo, screen);
    case Arrangement::Blurred:
    case Arrangement::Paired: return Blurred(photo, screen);
    case Arrangement::Fitted: break;
  }
  return Fitted(photo, screen);
}

Bitmap ComposePair(const Bitmap& left, const Bitmap& right, PictureSize screen) {
  const int32_t gap = PairGap(screen);
  // For example, a 1920-wide screen gives a gap of 12 and halves 954 wide.
  const PictureSize half{std::max(1, (screen.width - gap) / 2), screen.height};
  const Bitmap a = Fitted(left, half), b = Fitted(right, half);
  const int32_t x = (screen.width - (a.Width() + gap + b.Width())) / 2;
  const int32_t split = x + a.Width() + gap / 2;  // where the left photo's backdrop ends
  Bitmap slide(screen.width, screen.height);
  // Both backdrops are drawn before either photo is pasted over them; each one reaches to split.
  DrawBackdrop(slide, {0, 0, split, screen.height}, a);
  DrawBackdrop(slide, {split, 0, screen.width, screen.height}, b);
  Paste(slide, a, x, (screen.height - a.Height()) / 2);
  Paste(slide, b, x + a.Width() + gap, (screen.height - b.Height()) / 2);
  return slide;
}

}  // namespace pavonix::pictures
