#include "pictures/colour_profile.h"

#include <lcms2.h>

#include <cstdint>
#include <cstdlib>
#include <vector>
#include <mutex>

namespace pavonix::pictures {
namespace {

constexpr cmsUInt32Number kFlags = cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE;

// lcms2 reports problems through a global handler; the answer of each call is
// what counts here, so the messages are dropped.
void Quiet() {
  static std::once_flag once;
  std::call_once(once, [] { cmsSetLogErrorHandler(nullptr); });
}

struct Profile {
  cmsHPROFILE handle = nullptr;
  ~Profile() {
    if (handle) cmsCloseProfile(handle);
  }
};

uint32_t BigEndian32(const std::vector<uint8_t>& b, size_t at) {
  if (b.size() < at + 4) return 0;
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// The sRGB curve: the parametric curve of type 4 (IEC 61966-2-1).
cmsToneCurve* SrgbCurve() {
  const cmsFloat64Number p[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  return cmsBuildParametricToneCurve(nullptr, 4, p);
}

cmsToneCurve* GammaCurve(double gamma) { return cmsBuildGamma(nullptr, gamma); }

// An RGB profile for nclx primaries, or null when the transfer function is one
// that cannot be shown on an sRGB screen this way (PQ, HLG: high dynamic range).
cmsHPROFILE ProfileOfPrimaries(const ColourTag::Primaries& p) {
  cmsToneCurve* curve = nullptr;
  switch (p.transfer) {
    // sRGB, and the video curves of BT.709, BT.601 and BT.2020, which screens
    // show as sRGB; unspecified counts as sRGB too.
    case 1: case 2: case 6: case 13: case 14: case 15: curve = SrgbCurve(); break;
    case 4: curve = GammaCurve(2.2); break;
    case 5: curve = GammaCurve(2.8); break;
    case 8: curve = GammaCurve(1.0); break;
    default: return nullptr;
  }
  if (curve == nullptr) return nullptr;
  const cmsCIExyY white{p.whiteX, p.whiteY, 1.0};
  const cmsCIExyYTRIPLE primaries{{p.redX, p.redY, 1.0}, {p.greenX, p.greenY, 1.0}, {p.blueX, p.blueY, 1.0}};
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  return profile;
}

// True when the transform leaves every colour of a coarse grid within one step:
// the profile is sRGB in another form (v2 or v4, matrix or table), and the
// picture is left untouched, byte for byte.
bool ActsAsIdentity(cmsHTRANSFORM transform) {
  constexpr int kSteps = 6;
  uint8_t in[kSteps * kSteps * kSteps * 3], out[sizeof in];
  size_t at = 0;
  for (int b = 0; b < kSteps; ++b) {
    for (int g = 0; g < kSteps; ++g) {
      for (int r = 0; r < kSteps; ++r) {
        in[at++] = static_cast<uint8_t>(b * 51);
        in[at++] = static_cast<uint8_t>(g * 51);
        in[at++] = static_cast<uint8_t>(r * 51);
      }
    }
  }
  cmsDoTransform(transform, in, out, kSteps * kSteps * kSteps);
  for (size_t i = 0; i < sizeof in; ++i) {
    if (std::abs(int{in[i]} - int{out[i]}) > 1) return false;
  }
  return true;
}

}  // namespace

SrgbConversion::SrgbConversion(const ColourTag& tag) {
  if (tag.icc.empty() && !tag.nclx) return;
  Quiet();
  Profile source;
  if (!tag.icc.empty()) {
    source.handle = cmsOpenProfileFromMem(tag.icc.data(), static_cast<cmsUInt32Number>(tag.icc.size()));
  } else {
    // BT.709 primaries with an sRGB-like curve are sRGB as far as a screen goes.
    const bool bt709 = tag.nclx->primaries == 1 || tag.nclx->primaries == 2;
    const int t = tag.nclx->transfer;
    if (bt709 && (t == 1 || t == 2 || t == 6 || t == 13 || t == 14 || t == 15)) return;
    source.handle = ProfileOfPrimaries(*tag.nclx);
  }
  if (source.handle == nullptr) {
    unusable_ = true;
    return;
  }
  Profile srgb{cmsCreate_sRGBProfile()};
  // The header's device class and colour space, read from the bytes: lcms2
  // hands them out as enumerations, which a file may fill with any value.
  uint32_t deviceClass = cmsSigDisplayClass, space = cmsSigRgbData;
  if (!tag.icc.empty()) {
    deviceClass = BigEndian32(tag.icc, 12);
    space = BigEndian32(tag.icc, 16);
  }
  const bool input = deviceClass != cmsSigLinkClass && deviceClass != cmsSigAbstractClass;
  if (input && space == cmsSigRgbData) {
    cmsHTRANSFORM t = cmsCreateTransform(source.handle, TYPE_BGR_8, srgb.handle, TYPE_BGR_8, INTENT_PERCEPTUAL, kFlags);
    if (t == nullptr) {
      unusable_ = true;
    } else if (ActsAsIdentity(t)) {
      cmsDeleteTransform(t);
    } else {
      transform_ = t;
    }
  } else if (input && space == cmsSigGrayData) {
    // Grey pictures come out of the decoders as equal B, G and R.
    cmsHTRANSFORM t =
        cmsCreateTransform(source.handle, TYPE_GRAY_8, srgb.handle, TYPE_BGR_8, INTENT_PERCEPTUAL, kFlags);
    if (t == nullptr) {
      unusable_ = true;
      return;
    }
    uint8_t levels[256];
    for (int i = 0; i < 256; ++i) levels[i] = static_cast<uint8_t>(i);
    grey_ = std::make_unique<uint8_t[]>(256 * 3);
    cmsDoTransform(t, levels, grey_.get(), 256);
    cmsDeleteTransform(t);
    bool identity = true;
    for (int i = 0; i < 256 * 3; ++i) identity = identity && std::abs(grey_[i] - i / 3) <= 1;
    if (identity) grey_.reset();
  } else {
    unusable_ = true;
  }
}

SrgbConversion::~SrgbConversion() {
  if (transform_) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
}

void SrgbConversion::Apply(Bitmap& pixels) const {
  if (pixels.IsEmpty()) return;
  const auto width = static_cast<cmsUInt32Number>(pixels.Width());
  if (transform_ != nullptr) {
    // lcms2 converts in place when the input and output formats are alike.
    const auto stride = static_cast<cmsUInt32Number>(pixels.Stride());
    cmsDoTransformLineStride(static_cast<cmsHTRANSFORM>(transform_), pixels.Data(), pixels.Data(), width,
                             static_cast<cmsUInt32Number>(pixels.Height()), stride, stride, 0, 0);
  } else if (grey_ != nullptr) {
    for (int32_t y = 0; y < pixels.Height(); ++y) {
      uint8_t* p = pixels.Row(y);
      for (cmsUInt32Number x = 0; x < width; ++x, p += 3) {
        const uint8_t* level = &grey_[size_t{p[1]} * 3];
        p[0] = level[0];
        p[1] = level[1];
        p[2] = level[2];
      }
    }
  }
}

}  // namespace pavonix::pictures
