/*
 * Turns Exif dates and caption files into caption text and draws that text onto a slide.
 * CaptionFromFile and DrawCaption both pass text through IsUtf8 first, and Decode relies on that
 * check. DrawCaption loads the compiled-in font into FreeType at an em scaled to the screen, then
 * lays out the code points with kerning. If the line is too wide, it cuts the text and adds an
 * ellipsis. It renders the glyphs into a padded grey mask and blurs a copy of it for the shadow.
 * Finally it blends the shadow and then the light text into the slide, clipped to the area.
 */
#include "pictures/caption.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "fonts/dejavu_sans.h"
#include "pictures/picture_error.h"

namespace pavonix::pictures {
namespace {

// Indexed by month - 1; CaptionDate only indexes it after checking that month lies in 1..12.
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// Appended to text that has been cut short to fit.
constexpr char32_t kEllipsis = 0x2026;
// The text's colour, and the shadow's strength in 255ths of black.
constexpr Color kTextColour{242, 242, 242};
// At full shadow a channel keeps 55/255 of its value: Mix(100, 0, 200) gives (5500 + 127) / 255 =
// 22.
constexpr uint32_t kShadowStrength = 200;

// The code points of valid UTF-8 text (IsUtf8 checked).
std::u32string Decode(std::string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    // The lead byte gives the sequence length; there are no bounds or continuation checks, so the
    // input must already have passed IsUtf8.
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

struct FreeTypeLibrary {
  FT_Library library = nullptr;
  ~FreeTypeLibrary() {
    if (library) FT_Done_FreeType(library);
  }
};
struct FreeTypeFace {
  FT_Face face = nullptr;
  ~FreeTypeFace() {
    if (face) FT_Done_Face(face);
  }
};

// Out-of-memory is mapped to std::bad_alloc; every other FreeType error becomes a PictureError
// carrying the numeric code.
[[noreturn]] void Fail(FT_Error error) {
  if (error == FT_Err_Out_Of_Memory) throw std::bad_alloc();
  throw PictureError("caption", "the text cannot be drawn (FreeType error " + std::to_string(error) + ")");
}

// A grey-level mask: 0 nothing, 255 covered.
struct Mask {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> cover;
  // Row-major with width bytes per row, and no bounds check, so callers must keep x and y inside
  // the mask.
  uint8_t& At(int32_t x, int32_t y) { return cover[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
  uint8_t At(int32_t x, int32_t y) const {
    return cover[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

// Where each glyph of a line goes: the pen positions in 64ths of a pixel.
struct Line {
  std::vector<FT_UInt> glyphs;
  std::vector<FT_Pos> pens;
  FT_Pos width = 0;
};

// Each pen is the 26.6 position before its glyph. Kerning is added only between two found glyphs,
// scaled from font units by x_scale. The glyph must be loaded to read its advance, and a missing
// glyph (index 0) still advances. The final pen is the line's width.
Line LayOut(FT_Face face, const std::u32string& text) {
  Line line;
  FT_Pos pen = 0;
  FT_UInt previous = 0;
  for (const char32_t cp : text) {
    const FT_UInt glyph = FT_Get_Char_Index(face, cp);
    if (previous && glyph && FT_HAS_KERNING(face)) {
      FT_Vector kern{};
      if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNSCALED, &kern) == 0) {
        pen += FT_MulFix(kern.x, face->size->metrics.x_scale);
      }
    }
    if (const FT_Error e = FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) Fail(e);
    line.glyphs.push_back(glyph);
    line.pens.push_back(pen);
    pen += face->glyph->advance.x;
    previous = glyph;
  }
  line.width = pen;
  return line;
}

// Box blur of a mask along both axes, twice: a soft edge for the shadow.
void Soften(Mask& m, int32_t radius) {
  std::vector<uint8_t> line;
  const uint32_t taps = 2 * static_cast<uint32_t>(radius) + 1;
  // Samples outside the line count as 0, so the blur fades toward the mask's edges rather than
  // repeating them. With radius 1, a lone 255 becomes (255 + 1) / 3 = 85 at three places.
  auto pass = [&](int32_t lines, int32_t length, auto&& at) {
    line.resize(static_cast<size_t>(length));
    for (int32_t l = 0; l < lines; ++l) {
      for (int32_t i = 0; i < length; ++i) line[static_cast<size_t>(i)] = at(l, i);
      auto get = [&](int32_t i) { return i < 0 || i >= length ? 0u : uint32_t{line[static_cast<size_t>(i)]}; };
      uint32_t sum = 0;
      for (int32_t i = -radius; i <= radius; ++i) sum += get(i);
      for (int32_t i = 0; i < length; ++i) {
        at(l, i) = static_cast<uint8_t>((sum + taps / 2) / taps);
        sum += get(i + radius + 1);
        sum -= get(i - radius);
      }
    }
  };
  for (int round = 0; round < 2; ++round) {
    pass(m.height, m.width, [&](int32_t y, int32_t x) -> uint8_t& { return m.At(x, y); });
    pass(m.width, m.height, [&](int32_t x, int32_t y) -> uint8_t& { return m.At(x, y); });
  }
}

// Rounded blend in 255ths: alpha 0 keeps from, alpha 255 gives to.
uint8_t Mix(uint32_t from, uint32_t to, uint32_t alpha) {
  return static_cast<uint8_t>((from * (255 - alpha) + to * alpha + 127) / 255);
}

}  // namespace

std::string CaptionDate(std::string_view d) {
  // Digits are expected at fixed places in "YYYY:MM:DD"; the day is only range-checked against
  // 1..31.
  if (d.size() < 10 || d[4] != ':' || d[7] != ':') return {};
  auto number = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (d[i] < '0' || d[i] > '9') return -1;
      v = 10 * v + (d[i] - '0');
    }
    return v;
  };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31) return {};
  // The year as the camera wrote it, all four digits.
  return std::to_string(day) + " " + kMonths[month - 1] + " " + std::string(d.substr(0, 4));
}

bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n;
    char32_t cp, least;
    // Lead bytes C0, C1, F5 and up, and stray continuation bytes fall through to the rejection
    // below.
    if (c >= 0xC2 && c <= 0xDF) {
      n = 2, cp = c & 0x1F, least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 3, cp = c & 0x0F, least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4, cp = c & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is rejected.
    if (text.size() - i < n) return false;
    for (size_t k = 1; k < n; ++k) {
      const auto t = static_cast<uint8_t>(text[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    // least rejects overlong forms, such as C0-free three-byte encodings of ASCII.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

std::optional<std::string> CaptionFromFile(std::string_view bytes) {
  // The UTF-8 byte order mark is dropped before looking for the first line.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // The line ends at the first CR or LF; with neither, find gives npos and the whole text is kept.
  std::string_view line = bytes.substr(0, bytes.find_first_of("\r\n"));
  if (!IsUtf8(line)) return std::nullopt;
  const size_t first = line.find_first_not_of(" \t");
  // A line of nothing but blanks gives an empty caption rather than none.
  if (first == std::string_view::npos) return std::string();
  line = line.substr(first, line.find_last_not_of(" \t") + 1 - first);
  // Control characters have no glyph worth drawing.
  std::string caption;
  // Only single bytes below 0x20 and 0x7F are replaced, so multi-byte sequences stay intact and
  // the result is still UTF-8.
  for (const char c : line) caption.push_back(static_cast<uint8_t>(c) < 0x20 || c == 0x7F ? ' ' : c);
  return caption;
}

void DrawCaption(Bitmap& slide, std::string_view text, int32_t screenHeight, TRect area, CaptionCorner corner) {
  // An empty area means the whole slide; any other area is clipped to the slide.
  area = area.IsEmpty() ? slide.Bounds() : IntersectRect(area, slide.Bounds());
  if (text.empty() || area.IsEmpty() || !IsUtf8(text)) return;
  const int32_t em = CaptionEm(screenHeight);
  const int32_t margin = CaptionMargin(screenHeight);
  const int32_t room = area.Width() - 2 * margin;
  // Nothing is drawn unless there is at least one em of width and one em plus the margin of
  // height.
  if (room < em || area.Height() < em + margin) return;

  FreeTypeLibrary lib;
  // lib is declared before f, so f is destroyed first and the face is freed while its library
  // still exists.
  if (const FT_Error e = FT_Init_FreeType(&lib.library)) Fail(e);
  const std::span<const uint8_t> font = DejaVuSansBytes();
  FreeTypeFace f;
  // FT_New_Memory_Face reads the font from the given memory without copying it, so those bytes
  // must outlive f.
  if (const FT_Error e = FT_New_Memory_Face(lib.library, font.data(), static_cast<FT_Long>(font.size()), 0, &f.face)) {
    Fail(e);
  }
  if (const FT_Error e = FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(em))) Fail(e);

  // Too long for the slide: as much as fits, and an ellipsis.  No slide is
  // wide enough for more than a few thousand characters of any size.
  constexpr size_t kMostCharacters = 4096;
  std::u32string chars = Decode(text);
  if (chars.size() > kMostCharacters) chars.resize(kMostCharacters);
  // Widths from LayOut are in 64ths of a pixel.
  const FT_Pos limit = FT_Pos{room} * 64;
  Line line = LayOut(f.face, chars);
  if (line.width > limit) {
    const FT_Pos ellipsis = LayOut(f.face, std::u32string(1, kEllipsis)).width;
    // The longest start that leaves room for the ellipsis; kerning may cost a
    // little more once cut, so it is checked again.
    size_t keep = 0;
    while (keep < chars.size() && line.pens[keep] + ellipsis <= limit) ++keep;
    // Starts one character back and shrinks until the cut line fits. The check of keep == 0 comes
    // before the decrement, so the unsigned count never wraps; keep 0 leaves just the ellipsis.
    for (keep = keep > 0 ? keep - 1 : 0;; --keep) {
      std::u32string cut = chars.substr(0, keep);
      while (!cut.empty() && cut.back() == U' ') cut.pop_back();
      cut.push_back(kEllipsis);
      line = LayOut(f.face, cut);
      if (line.width <= limit || keep == 0) break;
    }
    // If even the ellipsis alone is too wide, nothing is drawn.
    if (line.width > limit) return;
  }

  // The text's mask, with room around it for the shadow's blur and offset.
  const int32_t soft = std::max(1, em / 8);
  const int32_t offset = std::max(1, em / 20);
  // Two blur rounds of radius soft spread the shadow 2 * soft beyond the text, and the offset
  // shifts it further, so the pad keeps the shadow inside the mask.
  const int32_t pad = 2 * soft + offset + 1;
  // The font's 26.6 ascender and descender are rounded up to whole pixels, so no glyph row is
  // lost.
  const int32_t ascent = static_cast<int32_t>((f.face->size->metrics.ascender + 63) >> 6);
  const int32_t descent = static_cast<int32_t>((-f.face->size->metrics.descender + 63) >> 6);
  Mask text_mask;
  text_mask.width = static_cast<int32_t>((line.width + 63) >> 6) + 2 * pad;
  text_mask.height = ascent + descent + 2 * pad;
  text_mask.cover.assign(static_cast<size_t>(text_mask.width) * static_cast<size_t>(text_mask.height), 0);
  for (size_t i = 0; i < line.glyphs.size(); ++i) {
    // The glyph is loaded again because the face's slot holds only the most recently loaded glyph.
    if (const FT_Error e = FT_Load_Glyph(f.face, line.glyphs[i], FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) Fail(e);
    if (const FT_Error e = FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_NORMAL)) Fail(e);
    const FT_GlyphSlot g = f.face->glyph;
    const FT_Bitmap& b = g->bitmap;
    // The pen is rounded to the nearest pixel, and the bitmap is offset from it by the glyph's
    // bearing; the baseline lies at pad + ascent.
    const int32_t left = pad + static_cast<int32_t>((line.pens[i] + 32) >> 6) + g->bitmap_left;
    const int32_t top = pad + ascent - g->bitmap_top;
    for (int32_t y = 0; y < static_cast<int32_t>(b.rows); ++y) {
      const uint8_t* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
      for (int32_t x = 0; x < static_cast<int32_t>(b.width); ++x) {
        const int32_t mx = left + x, my = top + y;
        if (mx < 0 || my < 0 || mx >= text_mask.width || my >= text_mask.height) continue;
        uint8_t& m = text_mask.At(mx, my);
        // Taking the maximum keeps overlapping glyph edges from adding up past full cover.
        m = std::max(m, row[x]);
      }
    }
  }
  // The shadow is blurred from a copy so the text mask stays crisp.
  Mask shadow = text_mask;
  Soften(shadow, soft);

  // The mask's place: the text's end (or start) and its descent inside the margin.
  const int32_t originX = corner == CaptionCorner::LowerRight ? area.Right - margin - (text_mask.width - pad)
                                                              : area.Left + margin - pad;
  // The mask's bottom minus the pad is the bottom of the descent, which sits margin pixels above
  // the area's bottom.
  const int32_t originY = area.Bottom - margin - (text_mask.height - pad);
  for (int32_t y = 0; y < text_mask.height; ++y) {
    for (int32_t x = 0; x < text_mask.width; ++x) {
      const int32_t sx = originX + x, sy = originY + y;
      // Clipped to the area, not just the slide, so a caption never spills into the neighbouring
      // photo of a pair.
      if (sx < area.Left || sy < area.Top || sx >= area.Right || sy >= area.Bottom) continue;
      uint8_t* p = slide.Row(sy) + 3 * static_cast<size_t>(sx);
      // The shadow lies offset down and to the right of the text.
      const int32_t hx = x - offset, hy = y - offset;
      // Doubled, so that the shadow of a thin stroke is as dark as a thick one's.
      const uint32_t dark =
          hx >= 0 && hy >= 0 ? std::min<uint32_t>(255, 2 * uint32_t{shadow.At(hx, hy)}) * kShadowStrength / 255 : 0;
      // The shadow darkens the pixel first and the text is blended over it, so the text always
      // lies on top of its own shadow.
      const uint32_t cover = text_mask.At(x, y);
      p[0] = Mix(Mix(p[0], 0, dark), kTextColour.B, cover);
      p[1] = Mix(Mix(p[1], 0, dark), kTextColour.G, cover);
      p[2] = Mix(Mix(p[2], 0, dark), kTextColour.R, cover);
    }
  }
}

}  // namespace pavonix::pictures
