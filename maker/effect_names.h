// The effects' names as the Maker's list shows them: the catalogue's names
// ("ZoomOutFromCenterH") in words ("Zoom out from center (horizontal)").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pavonix::maker {

std::string EffectWords(std::string_view name);

// The words of an effect number's catalogue name; for the numbers without a
// drawing of their own, what they do.
std::string EffectTitle(int32_t effect);

}  // namespace pavonix::maker
