/*
 * Keeps the slides, the music tracks and the show's settings, and turns them into a build. Add
 * sorts the given paths into new slides and tracks, packages, unknown files and duplicates.
 * Remove, MoveUp, MoveDown and the two sorts reorder the lists, and the list edits return the
 * selection to show afterwards. Picture reading reports back by slide id through SetFacts and
 * SetProblem, and that state decides which slides Problems, Partners, Plan and LargerThanScreen
 * count. Plan copies the settings into a package header and request and leaves failed slides out.
 */
#include "maker/maker_document.h"

#include <algorithm>
#include <cctype>

#include "pictures/picture_orientation.h"

namespace pavonix::maker {
namespace {

bool IsPicture(const std::string& path) {
  return authoring::IsPictureKind(authoring::KindOfInput(path));
}

bool IsSound(const std::string& path) { return authoring::KindOfInput(path) == authoring::InputKind::Sound; }

// Windows names the same file in any case and with either separator.
bool SamePath(const std::string& a, const std::string& b) {
#ifdef _WIN32
  // Each character is compared with exactly one character, so paths of different lengths never
  // match; "C:/Show/A.jpg" and "c:\show\a.JPG" do.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] == '/' ? '\\' : a[i], y = b[i] == '/' ? '\\' : b[i];
    if (std::tolower(static_cast<unsigned char>(x)) != std::tolower(static_cast<unsigned char>(y))) return false;
  }
  return true;
#else
  return a == b;
#endif
}

std::string FileName(const std::string& path) {
  // Cuts after the last slash, backslash or colon, so "C:photo.jpg" gives "photo.jpg"; a path with
  // none of them is returned whole.
  const size_t slash = path.find_last_of("/\\:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

template <class Item>
Selection RemoveFrom(std::vector<Item>& items, const Selection& selected) {
  // Indices past the end are ignored, and an index given twice still removes one item.
  std::vector<bool> gone(items.size(), false);
  for (size_t i : selected) {
    if (i < items.size()) gone[i] = true;
  }
  // Compacts in place, keeping order: kept is where the next surviving item goes.
  size_t kept = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (gone[i]) continue;
    if (kept != i) items[kept] = std::move(items[i]);
    ++kept;
  }
  // Taken before the resize. With 5 items and {1, 2} removed, 3 remain and {1} is returned; with
  // {3, 4} removed, min(3, 2) selects the new last item, 2.
  const size_t first = selected.empty() ? items.size() : selected.front();
  items.resize(kept);
  // The item now where the first removed one was takes the selection, as in
  // a file browser; the last one when the removed ones were at the end.
  if (items.empty() || selected.empty()) return {};
  return {std::min(first, items.size() - 1)};
}

// Each selected item moves one place towards the start, past the unselected
// item before it; a block already at the start stays.
template <class Item>
Selection MoveTowardsStart(std::vector<Item>& items, const Selection& selected) {
  // Indices past the end are ignored.
  std::vector<bool> chosen(items.size(), false);
  for (size_t i : selected) {
    if (i < items.size()) chosen[i] = true;
  }
  // The flag moves with the item, so a block moves as one: with {2, 3} selected, item 2 swaps to
  // 1, then item 3 swaps to 2, giving {1, 2}. With {0, 1}, nothing moves.
  for (size_t i = 1; i < items.size(); ++i) {
    if (chosen[i] && !chosen[i - 1]) {
      std::swap(items[i], items[i - 1]);
      chosen[i - 1] = true;
      chosen[i] = false;
    }
  }
  // Ascending whatever order the input selection had, with repeated indices given once.
  Selection after;
  for (size_t i = 0; i < items.size(); ++i) {
    if (chosen[i]) after.push_back(i);
  }
  return after;
}

template <class Item>
Selection MoveTowardsEnd(std::vector<Item>& items, const Selection& selected) {
  // Moving down is moving up in the mirrored list: index i maps to size-1-i. With 4 items and {1},
  // the mirrored {2} moves to {1}, which maps back to {2}.
  std::reverse(items.begin(), items.end());
  Selection mirrored;
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    // Walking the selection backwards keeps the mirrored indices ascending when the selection was
    // ascending.
    if (*it < items.size()) mirrored.push_back(items.size() - 1 - *it);
  }
  Selection moved = MoveTowardsStart(items, mirrored);
  std::reverse(items.begin(), items.end());
  Selection after;
  // moved is ascending, so walking it backwards gives the result in ascending order too.
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) after.push_back(items.size() - 1 - *it);
  return after;
}

}  // namespace

bool IsPackagePath(const std::string& path) {
  // Compares the last four characters without regard to case, so "Show.MPF" counts.
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".mpf";
}

std::optional<PictureSize> TargetSize(const ShowSettings& settings) {
  switch (settings.target) {
    // ThisPc uses the stored size of this computer's screen; Keep has no size, meaning no fitting.
    case TargetScreen::ThisPc: return settings.thisPc;
    case TargetScreen::FullHd: return PictureSize{1920, 1080};
    case TargetScreen::Qhd: return PictureSize{2560, 1440};
    case TargetScreen::Uhd: return PictureSize{3840, 2160};
    case TargetScreen::Keep: return std::nullopt;
  }
  // Reached only for a value outside the enum.
  return std::nullopt;
}

bool EffectEnabled(const std::string& mask, int32_t k) {
  // The mask is indexed by effect number from 1: character k-1, and anything but '0' enables it.
  // With "101", effect 2 is off, 3 is on and 4, past the end, is off.
  return k >= 1 && static_cast<size_t>(k) <= mask.size() && mask[static_cast<size_t>(k) - 1] != '0';
}

void SetEffectEnabled(std::string& mask, int32_t k, bool enabled) {
  // Effect numbers outside 1..kEffectMaskCapacity are ignored.
  if (k < 1 || static_cast<size_t>(k) > kEffectMaskCapacity) return;
  const size_t at = static_cast<size_t>(k) - 1;
  if (at >= mask.size()) {
    if (!enabled) return;  // past the end is disabled already
    // Padding with '0' keeps the effects in between disabled: enabling 4 in "1" gives "1001".
    mask.resize(at + 1, '0');
  }
  mask[at] = enabled ? '1' : '0';
}

// Compares names as people read them: letters without regard to case, digit runs by value, so
// "img2" comes before "img10".
bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      // Runs of digits by value: leading zeros dropped, then the longer run is
      // the larger number, then digit by digit.
      size_t ia = i, jb = j;
      while (ia < a.size() && a[ia] == '0') ++ia;
      while (jb < b.size() && b[jb] == '0') ++jb;
      size_t ea = ia, eb = jb;
      while (ea < a.size() && digit(a[ea])) ++ea;
      while (eb < b.size() && digit(b[eb])) ++eb;
      // "007" against "10": the zeros are skipped, leaving a run of 1 digit against 2, so "007" is
      // less.
      if (ea - ia != eb - jb) return ea - ia < eb - jb;
      for (size_t x = ia, y = jb; x < ea; ++x, ++y) {
        if (a[x] != b[y]) return a[x] < b[y];
      }
      // Equal values: fewer leading zeros first.
      if (ea - i != eb - j) return ea - i < eb - j;
      i = ea;
      j = eb;
      continue;
    }
    // Outside digit runs, characters are compared in lower case.
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[j]));
    if (ca != cb) return ca < cb;
    ++i;
    ++j;
  }
  // One name ran out: the shorter remainder is less, so "img" comes before "img1".
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return a < b;  // the same but for case: a fixed order all the same
}

std::vector<std::string> TakenFromFolder(const std::vector<std::string>& names) {
  std::vector<std::string> taken;
  for (const std::string& name : names) {
    // Keeps only pictures and sounds. Since NaturalLess ends on a plain comparison, only identical
    // names tie under the stable sort.
    if (IsPicture(name) || IsSound(name)) taken.push_back(name);
  }
  std::stable_sort(taken.begin(), taken.end(), NaturalLess);
  return taken;
}

AddOutcome MakerDocument::Add(const std::vector<std::string>& paths, const std::vector<std::string>& fileDates) {
  AddOutcome outcome;
  // Checks both lists with SamePath. Slides and tracks added earlier in this same call are already
  // in the lists, so a path given twice is a duplicate the second time.
  auto known = [&](const std::string& path) {
    return std::any_of(slides_.begin(), slides_.end(), [&](const Slide& s) { return SamePath(s.path, path); }) ||
           std::any_of(tracks_.begin(), tracks_.end(), [&](const Track& t) { return SamePath(t.path, path); });
  };
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    // Packages are checked first, then unknown kinds, then duplicates; whatever remains is a
    // picture or a sound.
    if (IsPackagePath(path)) {
      outcome.packages.push_back(path);
    } else if (!IsPicture(path) && !IsSound(path)) {
      outcome.unknown.push_back(path);
    } else if (known(path)) {
      outcome.duplicates.push_back(path);
    } else if (IsPicture(path)) {
      Slide slide;
      // Slides and tracks draw from the same counter, so each new item gets a fresh id.
      slide.id = nextId_++;
      slide.path = path;
      // Dates pair with paths by index; a shorter fileDates leaves the later slides without a file
      // date.
      if (i < fileDates.size()) slide.fileDate = fileDates[i];
      slides_.push_back(std::move(slide));
      ++outcome.slides;
    } else {
      tracks_.push_back(Track{nextId_++, path});
      ++outcome.tracks;
    }
  }
  return outcome;
}

Selection MakerDocument::Remove(ListKind list, const Selection& selected) {
  // Every list kind other than Slides acts on the tracks.
  return list == ListKind::Slides ? RemoveFrom(slides_, selected) : RemoveFrom(tracks_, selected);
}

Selection MakerDocument::MoveUp(ListKind list, const Selection& selected) {
  return list == ListKind::Slides ? MoveTowardsStart(slides_, selected) : MoveTowardsStart(tracks_, selected);
}

Selection MakerDocument::MoveDown(ListKind list, const Selection& selected) {
  return list == ListKind::Slides ? MoveTowardsEnd(slides_, selected) : MoveTowardsEnd(tracks_, selected);
}

void MakerDocument::SortByName() {
  // Only the file name counts, not its folder. Tracks are never sorted here.
  std::stable_sort(slides_.begin(), slides_.end(), [](const Slide& a, const Slide& b) {
    return NaturalLess(FileName(a.path), FileName(b.path));
  });
}

void MakerDocument::SortByDate() {
  // The date taken is preferred and the file's date is the fallback. Dates are compared as text,
  // and equal dates, including two empty ones, fall back to name order.
  auto date = [](const Slide& s) -> const std::string& { return s.facts.dateTaken.empty() ? s.fileDate : s.facts.dateTaken; };
  std::stable_sort(slides_.begin(), slides_.end(), [&](const Slide& a, const Slide& b) {
    if (date(a) != date(b)) return date(a) < date(b);
    return NaturalLess(FileName(a.path), FileName(b.path));
  });
}

void MakerDocument::Clear() {
  // Settings and the id counter stay, so ids handed out later do not repeat earlier ones.
  slides_.clear();
  tracks_.clear();
}

// Linear search; null when no slide has the id, as when it was removed, and SetFacts and
// SetProblem then do nothing.
Slide* MakerDocument::FindSlide(uint64_t id) {
  for (Slide& s : slides_) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

void MakerDocument::SetFacts(uint64_t id, const PictureFacts& facts) {
  if (Slide* s = FindSlide(id)) {
    s->facts = facts;
    // A successful read also clears a problem left from an earlier failure.
    s->state = ProbeState::Ready;
    s->problem.clear();
  }
}

void MakerDocument::SetProblem(uint64_t id, const std::string& problem) {
  if (Slide* s = FindSlide(id)) {
    s->state = ProbeState::Failed;
    s->problem = problem;
  }
}

void MakerDocument::TakeSettingsOf(const PackageHeader& header) {
  // Flags read as true when nonzero, except FirstSoundOnly, which needs exactly 1; soundOn is the
  // inverse of SoundOff.
  settings_.interval = header.Interval();
  settings_.randomOrder = header.RandomOrder() != 0;
  settings_.soundOn = header.SoundOff() == 0;
  settings_.ignoreMouseMove = header.IgnoreMouseMove() != 0;
  settings_.firstSoundOnly = header.FirstSoundOnly() == 1;
  settings_.soundContinue = header.SoundContinue() != 0;
  settings_.effectMask = header.EffectMask();
  settings_.options = ReadPackageOptions(header);
  // The package's pictures are what its maker chose: saving it again keeps
  // them byte for byte until the user asks for fitting or a caption (its
  // slides may carry one already).
  settings_.target = TargetScreen::Keep;
  settings_.upright = false;
  settings_.caption = authoring::CaptionKind::None;
}

std::vector<std::string> MakerDocument::Problems() const {
  std::vector<std::string> problems;
  // Only failed slides are unusable; slides not yet read still count.
  const size_t usable =
      std::count_if(slides_.begin(), slides_.end(), [](const Slide& s) { return s.state != ProbeState::Failed; });
  if (usable == 0) {
    // The message tells an empty list apart from one whose pictures all failed.
    problems.push_back(slides_.empty() ? "There are no pictures yet: add some first."
                                       : "None of the pictures can be read.");
  }
  if (usable > 65535) problems.push_back("A screensaver holds at most 65535 pictures.");
  if (tracks_.size() > 65535) problems.push_back("A screensaver holds at most 65535 tracks.");
  bool anyEffect = false;
  // Every effect number up to the mask's capacity is checked, so a mask of only '0's counts as
  // none chosen.
  for (int32_t k = 1; k <= static_cast<int32_t>(kEffectMaskCapacity); ++k) anyEffect |= EffectEnabled(settings_.effectMask, k);
  if (!anyEffect) problems.push_back("No transition effect is chosen: the show would stay black.");
  return problems;
}

void MakerDocument::SetCaption(uint64_t id, const std::string& caption) {
  Slide* slide = FindSlide(id);
  if (slide == nullptr) return;
  // Tabs and line breaks become spaces, then the ends are trimmed: "  Sea\nview " becomes "Sea
  // view", and all spaces give an empty caption.
  std::string line = caption;
  for (char& c : line) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  const size_t first = line.find_first_not_of(' ');
  const size_t last = line.find_last_not_of(' ');
  slide->caption = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

std::vector<std::optional<size_t>> MakerDocument::Partners() const {
  // Each entry holds the index of the slide's partner or nothing. All stay empty without a screen
  // to fit, when the layout is not Pair, or when PairsFit refuses that screen.
  std::vector<std::optional<size_t>> partners(slides_.size());
  const std::optional<PictureSize> screen = TargetSize(settings_);
  if (!screen || settings_.around != pictures::Around::Pair || !pictures::PairsFit(*screen)) return partners;
  // Pictures fitted to a screen are turned upright first.
  auto portrait = [](const Slide& s) {
    if (s.state != ProbeState::Ready) return false;
    // Sides are swapped when the orientation turns the picture, so the portrait test sees it as
    // shown.
    const PictureSize seen = pictures::SwapsSides(s.facts.orientation)
                                 ? PictureSize{s.facts.size.height, s.facts.size.width}
                                 : s.facts.size;
    return pictures::IsPortrait(seen);
  };
  // Only neighbouring usable portraits pair: failed slides are skipped, but a landscape or a slide
  // not yet read breaks the run. With P, L, P, P, P, slides 2 and 3 pair while 0 and 4 stay alone.
  std::optional<size_t> waiting;  // a portrait looking for the next usable slide
  for (size_t i = 0; i < slides_.size(); ++i) {
    if (slides_[i].state == ProbeState::Failed) continue;  // left out of the build
    if (!portrait(slides_[i])) {
      waiting.reset();
    } else if (waiting) {
      partners[*waiting] = i;
      partners[i] = *waiting;
      waiting.reset();
    } else {
      waiting = i;
    }
  }
  return partners;
}

BuildPlan MakerDocument::Plan(const std::string& out) const {
  BuildPlan plan;
  authoring::PackRequest& r = plan.request;
  PackageHeader& h = r.header;
  // Copies each setting into the header, with soundOn turned back into SoundOff.
  h.SetInterval(settings_.interval);
  h.SetRandomOrder(settings_.randomOrder ? 1 : 0);
  h.SetSoundOff(settings_.soundOn ? 0 : 1);
  h.SetIgnoreMouseMove(settings_.ignoreMouseMove ? 1 : 0);
  h.SetEffectMask(settings_.effectMask);
  h.SetFirstSoundOnly(settings_.firstSoundOnly ? 1 : 0);
  h.SetSoundContinue(settings_.soundContinue ? 1 : 0);
  r.options = settings_.options;
  // Tracks go into the inputs ahead of the slides.
  for (const Track& t : tracks_) r.inputs.push_back(t.path);
  for (const Slide& s : slides_) {
    if (s.state == ProbeState::Failed) {
      // Points into slides_, so it holds only until the slide list changes.
      plan.leftOut.push_back(&s);
    } else {
      r.inputs.push_back(s.path);
      // Captions are keyed by the picture's path.
      if (!s.caption.empty()) r.slides.captions[s.path] = s.caption;
    }
  }
  r.slides.fit = TargetSize(settings_);
  // A picture fitted to a screen is turned upright first, as mpftool's --fit does.
  r.slides.upright = settings_.upright || r.slides.fit.has_value();
  r.slides.quality = settings_.quality;
  // Without a screen to fit there is no slide to arrange photos on.
  r.slides.around = r.slides.fit ? settings_.around : pictures::Around::Black;
  r.slides.fillLoss = settings_.fillLoss;
  r.slides.caption = settings_.caption;
  r.out = out;
  r.temporarySuffix = ".maker-tmp";
  r.onRefusal = authoring::OnRefusal::LeaveOut;
  r.leastSlides = 1;
  return plan;
}

bool MakerDocument::LargerThanScreen(const Slide& slide) const {
  // A slide not yet read, or one that failed, never counts as larger.
  if (slide.state != ProbeState::Ready) return false;
  // The sides swap only when upright or a target screen would turn the picture, as the build does.
  const bool turned = (settings_.upright || settings_.target != TargetScreen::Keep) &&
                      pictures::SwapsSides(slide.facts.orientation);
  const PictureSize seen = turned ? PictureSize{slide.facts.size.height, slide.facts.size.width} : slide.facts.size;
  // With Keep there is no target, so this PC's screen is used: a 4000x3000 photo against 1920x1080
  // is larger.
  const PictureSize screen = TargetSize(settings_).value_or(settings_.thisPc);
  return seen.width > screen.width || seen.height > screen.height;
}

}  // namespace pavonix::maker
