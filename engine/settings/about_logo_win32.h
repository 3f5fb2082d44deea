// The small logo of the About tab, drawn at run time: two slides, one behind
// the other, the front one showing a landscape under the sun.
#pragma once

#include <windows.h>

namespace pavonix {

// Draws the logo to fill r (its design size is 54 x 53), on background.
void DrawAboutLogo(HDC dc, const RECT& r, COLORREF background);

}  // namespace pavonix
