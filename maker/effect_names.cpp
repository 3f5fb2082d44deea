/*
 * Turns the catalogue's effect names into the words the Maker's list shows. EffectWords puts a
 * space before each capital after the first letter and lowers it, and it turns a final H or V into
 * a direction. EffectTitle looks up an effect number and returns empty text for an unknown number.
 */
#include "maker/effect_names.h"

#include "engine/transitions/effects.h"

namespace pavonix::maker {

std::string EffectWords(std::string_view name) {
  // A single capital at the end tells the direction of the pair.
  std::string_view tail;
  // The letter before must be lower case, so a name ending in two capitals keeps its last one.
  if (name.size() > 1 && (name.back() == 'H' || name.back() == 'V') && name[name.size() - 2] >= 'a' &&
      name[name.size() - 2] <= 'z') {
    tail = name.back() == 'H' ? " (horizontal)" : " (vertical)";
    name.remove_suffix(1);
  }
  std::string words;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c >= 'A' && c <= 'Z' && i > 0) {
      words += ' ';
      words += static_cast<char>(c - 'A' + 'a');
    } else {
      words += c;
    }
  }
  return words + std::string(tail);
}

std::string EffectTitle(int32_t effect) {
  const EffectInfo* info = FindEffect(effect);
  if (info == nullptr) return {};
  if (info->name.empty()) return "The new slide at once";
  return EffectWords(info->name);
}

}  // namespace pavonix::maker
