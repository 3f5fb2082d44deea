/*
 * Paints the About tab's logo with GDI: a background fill, two rounded rectangles for the slides,
 * a sky drawn one pixel row at a time, an ellipse for the sun and two polygons for the hills.
 * Every coordinate goes through Grid, so the 54 x 53 design scales to any target rectangle.
 */
#include "engine/settings/about_logo_win32.h"

#include "ui/handles_win32.h"

namespace pavonix {
namespace {

// Maps the design grid of 54 x 53 onto the target rectangle.
struct Grid {
  const RECT& r;
  // MulDiv multiplies before dividing and rounds, so for a rectangle 108 pixels wide X(27) is left
  // + 54.
  int X(int x) const { return r.left + MulDiv(x, r.right - r.left, 54); }
  int Y(int y) const { return r.top + MulDiv(y, r.bottom - r.top, 53); }
  POINT P(int x, int y) const { return POINT{X(x), Y(y)}; }
};

void Fill(HDC dc, const Grid& g, int l, int t, int rr, int b, COLORREF colour, COLORREF edge, int round) {
  const ui::GdiObject<HBRUSH> brush(CreateSolidBrush(colour));
  const ui::GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, edge));
  const ui::Selected b1(dc, brush.Get());
  const ui::Selected p1(dc, pen.Get());
  // The corner size is a grid distance, not a position, so the origin X(0) or Y(0) is subtracted
  // from it.
  RoundRect(dc, g.X(l), g.Y(t), g.X(rr), g.Y(b), g.X(round) - g.X(0), g.Y(round) - g.Y(0));
}

}  // namespace

void DrawAboutLogo(HDC dc, const RECT& r, COLORREF background) {
  const ui::GdiObject<HBRUSH> back(CreateSolidBrush(background));
  FillRect(dc, &r, back.Get());
  const Grid g{r};

  // The slide behind, and the frame of the one in front.
  Fill(dc, g, 14, 2, 53, 36, RGB(170, 190, 222), RGB(84, 104, 150), 6);
  Fill(dc, g, 1, 13, 43, 51, RGB(255, 255, 255), RGB(60, 72, 100), 6);

  // The picture: sky, sun, two hills.
  const RECT sky{g.X(5), g.Y(17), g.X(39), g.Y(47)};
  for (int y = sky.top; y < sky.bottom; ++y) {
    // k runs from 0 on the top row to 255 on the bottom one. For a sky of a single row the divisor
    // would be zero, so k stays 0. For a 30-row sky, row 15 gives MulDiv(15, 255, 29) = 132, so
    // the colour is RGB(141, 186, 230).
    const int k = sky.bottom - sky.top > 1 ? MulDiv(y - sky.top, 255, sky.bottom - sky.top - 1) : 0;
    const ui::GdiObject<HBRUSH> line(CreateSolidBrush(RGB(90 + k * 100 / 255, 150 + k * 70 / 255, 230)));
    const RECT row{sky.left, y, sky.right, y + 1};
    FillRect(dc, &row, line.Get());
  }
  {
    const ui::GdiObject<HBRUSH> sun(CreateSolidBrush(RGB(255, 206, 64)));
    const ui::Selected s(dc, sun.Get());
    const ui::Selected p(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, g.X(26), g.Y(20), g.X(35), g.Y(29));
  }
  // The hill polygons are limited to the sky rectangle's pixels.
  const HRGN clip = CreateRectRgn(sky.left, sky.top, sky.right, sky.bottom);
  SelectClipRgn(dc, clip);
  {
    const ui::GdiObject<HBRUSH> hills(CreateSolidBrush(RGB(92, 160, 96)));
    const ui::Selected s(dc, hills.Get());
    const ui::Selected p(dc, GetStockObject(NULL_PEN));
    const POINT hill[] = {g.P(5, 40), g.P(15, 30), g.P(24, 37), g.P(30, 33), g.P(39, 40), g.P(39, 47), g.P(5, 47)};
    Polygon(dc, hill, 7);
    const ui::GdiObject<HBRUSH> meadow(CreateSolidBrush(RGB(52, 124, 66)));
    const ui::Selected s2(dc, meadow.Get());
    const POINT field[] = {g.P(5, 44), g.P(20, 39), g.P(39, 45), g.P(39, 47), g.P(5, 47)};
    Polygon(dc, field, 5);
  }
  // SelectClipRgn with nullptr lifts the clip, so later drawing on dc is not limited. The region
  // is deleted by hand because no owner object holds it.
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
}

}  // namespace pavonix
