// The Maker's document: the lists and their operations, the settings, what a
// build is asked to make, and the names of folders' files in the order people
// expect.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "maker/maker_document.h"

namespace pavonix::maker {
namespace {

using Names = std::vector<std::string>;

// Paths of the slides in list order, so a comparison checks both content and order.
Names SlideNames(const MakerDocument& d) {
  Names names;
  for (const Slide& s : d.Slides()) names.push_back(s.path);
  return names;
}

Names TrackNames(const MakerDocument& d) {
  Names names;
  for (const Track& t : d.Tracks()) names.push_back(t.path);
  return names;
}

// Add decides by extension in any letter case. Pictures become slides and sounds become tracks.
// Packages and unknown names are only reported back, and the counts cover only what was added.
TEST(MakerDocument, AddSortsFilesIntoTheirLists) {
  MakerDocument d;
  const AddOutcome first = d.Add({"a.jpg", "tune.mp3", "B.JPEG", "notes.txt", "show.MPF", "c.png", "beep.wav",
                                  "x.mid", "y.rmi", "noextension"});
  EXPECT_EQ(SlideNames(d), (Names{"a.jpg", "B.JPEG", "c.png"}));
  EXPECT_EQ(TrackNames(d), (Names{"tune.mp3", "beep.wav", "x.mid", "y.rmi"}));
  EXPECT_EQ(first.slides, 3u);
  EXPECT_EQ(first.tracks, 4u);
  EXPECT_EQ(first.packages, (Names{"show.MPF"}));
  EXPECT_EQ(first.unknown, (Names{"notes.txt", "noextension"}));

  // The same files again are not added twice; new ones go at the end.
  const AddOutcome second = d.Add({"c.png", "d.jpg", "tune.mp3"});
  // Duplicates are reported in the order they were passed. In the slide check below, d.jpg, the
  // only new file, is appended after the existing slides.
  EXPECT_EQ(second.duplicates, (Names{"c.png", "tune.mp3"}));
  EXPECT_EQ(SlideNames(d), (Names{"a.jpg", "B.JPEG", "c.png", "d.jpg"}));
  // Every item has its own id.
  EXPECT_NE(d.Slides()[0].id, d.Slides()[1].id);
  // Ids are unique across both lists, not just within one.
  EXPECT_NE(d.Tracks()[0].id, d.Slides()[0].id);
}

TEST(MakerDocument, ListOperationsKeepTheSelection) {
  struct Case {
    const char* label;
    char operation;  // 'r' remove, 'u' up, 'd' down
    Selection selected;
    const char* after;  // the list of letters afterwards
    Selection selectedAfter;
  };
  // Each case starts from abcde. In "a block at the start stays", a and b cannot move up, so only
  // d swaps with c. In "two apart", b and d each move up one place, giving badce with selection
  // {0, 2}. After a removal, the selection goes to the item that followed the removed ones, or to
  // the new last item.
  const Case cases[] = {
      {"up: one", 'u', {2}, "acbde", {1}},
      {"up: the first stays", 'u', {0}, "abcde", {0}},
      {"up: a block at the start stays, the rest moves", 'u', {0, 1, 3}, "abdce", {0, 1, 2}},
      {"up: two apart", 'u', {1, 3}, "badce", {0, 2}},
      {"down: one", 'd', {1}, "acbde", {2}},
      {"down: the last stays", 'd', {4}, "abcde", {4}},
      {"down: a block at the end stays", 'd', {1, 3, 4}, "acbde", {2, 3, 4}},
      {"remove: the next item takes the selection", 'r', {1, 2}, "ade", {1}},
      {"remove: the last ones, the new last is selected", 'r', {3, 4}, "abc", {2}},
      {"remove: all", 'r', {0, 1, 2, 3, 4}, "", {}},
      {"remove: nothing selected", 'r', {}, "abcde", {}},
      {"positions past the end are ignored", 'u', {1, 9}, "bacde", {0}},
  };
  for (const Case& c : cases) {
    MakerDocument d;
    d.Add({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    // Chooses the operation by its letter. Every call returns the selection as it stands
    // afterwards.
    const Selection after = c.operation == 'r'   ? d.Remove(ListKind::Slides, c.selected)
                            : c.operation == 'u' ? d.MoveUp(ListKind::Slides, c.selected)
                                                 : d.MoveDown(ListKind::Slides, c.selected);
    std::string letters;
    // The first letter of each path stands for its slide, so "acbde" means c and b swapped.
    for (const Slide& s : d.Slides()) letters += s.path[0];
    EXPECT_EQ(letters, c.after) << c.label;
    EXPECT_EQ(after, c.selectedAfter) << c.label;
  }
  // The track list has the same operations.
  MakerDocument d;
  d.Add({"1.mp3", "2.wav", "3.mid"});
  // Moving the first track down gives selection {1}, the index where it landed.
  EXPECT_EQ(d.MoveDown(ListKind::Tracks, {0}), (Selection{1}));
  EXPECT_EQ(TrackNames(d), (Names{"2.wav", "1.mp3", "3.mid"}));
  d.Remove(ListKind::Tracks, {2});
  EXPECT_EQ(TrackNames(d), (Names{"2.wav", "1.mp3"}));
}

TEST(NaturalOrder, SortsAsFileBrowsersDo) {
  const Names sorted = {"IMG_2.jpg", "img_9.jpg", "IMG_10.jpg", "IMG_10b.jpg", "IMG_010b.jpg", "IMG_100.jpg",
                        "Summer 2.jpg", "summer 12.jpg", "z.jpg"};
  // Compares every ordered pair, including each name with itself. NaturalLess must be true exactly
  // when the first name comes earlier in the list. This covers case-insensitive letters, numbers
  // by value (9 before 10), and a fixed place for IMG_010b after IMG_10b.
  for (size_t i = 0; i < sorted.size(); ++i) {
    for (size_t j = 0; j < sorted.size(); ++j) {
      EXPECT_EQ(NaturalLess(sorted[i], sorted[j]), i < j) << sorted[i] << " against " << sorted[j];
    }
  }
  // Differing only in case: a fixed order, never both ways.
  EXPECT_NE(NaturalLess("a.jpg", "A.jpg"), NaturalLess("A.jpg", "a.jpg"));
}

TEST(NaturalOrder, AFolderGivesItsPicturesAndSoundsInNameOrder) {
  // Only pictures and sounds are kept. Thumbs.db, desktop.ini, the package and the subfolder "sub"
  // are dropped, and photo1, photo2 and photo10 follow the order of their numbers.
  EXPECT_EQ(TakenFromFolder({"photo10.jpg", "Thumbs.db", "photo2.JPG", "song.mp3", "desktop.ini", "photo1.png",
                             "old.mpf", "sub"}),
            (Names{"photo1.png", "photo2.JPG", "photo10.jpg", "song.mp3"}));
}

TEST(MakerDocument, SortsByNameAndByDateTaken) {
  MakerDocument d;
  // The second list gives one date per file, in the same order. Here c.jpg has the same date as
  // b10.jpg.
  d.Add({"dir/b10.jpg", "dir/b2.jpg", "other/a.jpg", "c.jpg"},
        {"2024:01:01 10:00:00", "2024:01:02 10:00:00", "2023:05:05 05:05:05", "2024:01:01 10:00:00"});
  d.SortByName();
  // Sorting goes by file name without the folder, so other/a.jpg comes first and c.jpg last.
  EXPECT_EQ(SlideNames(d), (Names{"other/a.jpg", "dir/b2.jpg", "dir/b10.jpg", "c.jpg"}));

  // The date taken wins over the file's date; equal dates by name.
  PictureFacts taken;
  taken.dateTaken = "2022:12:24 18:00:00";
  // After the name sort, index 3 is c.jpg. Its date taken is earlier than every file date, so it
  // moves to the front.
  d.SetFacts(d.Slides()[3].id, taken);  // c.jpg
  d.SortByDate();
  // After c.jpg, the others follow their file dates: a.jpg's is the oldest, and b10.jpg's is one
  // day before b2.jpg's.
  EXPECT_EQ(SlideNames(d), (Names{"c.jpg", "other/a.jpg", "dir/b10.jpg", "dir/b2.jpg"}));
}

TEST(EffectMask, ChecksAndUnchecksWithoutMovingOthers) {
  struct Case {
    const char* label;
    std::string mask;
    int32_t effect;
    bool enable;
    std::string after;
  };
  // Effects are numbered from 1 by their position in the mask. Turning effect 5 on in "11" pads
  // the mask with '0' up to position 5, giving "11001". Turning an effect off past the end, or
  // passing 0 or a number above 128, leaves the mask unchanged.
  const Case cases[] = {
      {"off in the middle", "1111", 2, false, "1011"},
      {"on again", "1011", 2, true, "1111"},
      {"past the end fills with zeros", "11", 5, true, "11001"},
      {"off past the end changes nothing", "11", 5, false, "11"},
      {"other characters stay", "1x2", 1, false, "0x2"},
      {"beyond 128 is ignored", "1", 129, true, "1"},
      {"0 is ignored", "1", 0, true, "1"},
  };
  for (const Case& c : cases) {
    std::string mask = c.mask;
    SetEffectEnabled(mask, c.effect, c.enable);
    EXPECT_EQ(mask, c.after) << c.label;
  }
  // Positions past the end of the mask, and effect 0, count as off.
  EXPECT_TRUE(EffectEnabled("1x2", 2)) << "anything but '0' enables, as in the show";
  EXPECT_FALSE(EffectEnabled("10", 2));
  EXPECT_FALSE(EffectEnabled("10", 3));
  EXPECT_FALSE(EffectEnabled("10", 0));
}

TEST(MakerDocument, SaysWhyTheShowCannotBeBuilt) {
  struct Case {
    const char* label;
    Names files;
    bool allFail;
    std::string mask;
    Names problems;
  };
  // Each case expects the exact list of messages, empty when the show can be built. "000" has no
  // enabled effect.
  const Case cases[] = {
      {"ready", {"a.jpg"}, false, "1", {}},
      {"no pictures", {"a.mp3"}, false, "1", {"There are no pictures yet: add some first."}},
      {"none readable", {"a.jpg", "b.jpg"}, true, "1", {"None of the pictures can be read."}},
      {"no effect", {"a.jpg"}, false, "000", {"No transition effect is chosen: the show would stay black."}},
  };
  for (const Case& c : cases) {
    MakerDocument d;
    d.Add(c.files);
    d.Settings().effectMask = c.mask;
    if (c.allFail) {
      // Every slide gets a problem, so none of them is readable.
      for (const Slide& s : d.Slides()) d.SetProblem(s.id, "broken");
    }
    EXPECT_EQ(d.Problems(), c.problems) << c.label;
  }
}

TEST(MakerDocument, PlansTracksThenReadableSlidesWithTheSettings) {
  MakerDocument d;
  d.Add({"a.jpg", "tune.mp3", "bad.jpg", "b.png", "beep.wav"});
  d.SetProblem(d.Slides()[1].id, "the file is cut short");
  ShowSettings& s = d.Settings();
  s.interval = 300;
  s.randomOrder = true;
  s.soundOn = false;
  s.ignoreMouseMove = true;
  s.firstSoundOnly = true;
  s.soundContinue = false;
  s.effectMask = "1010";
  s.target = TargetScreen::Qhd;
  s.upright = false;
  s.quality = 77;

  const BuildPlan plan = d.Plan("out.mpf");
  const authoring::PackRequest& r = plan.request;
  // Tracks come first and then the readable slides, each group in list order. bad.jpg has a
  // problem and is missing from inputs.
  EXPECT_EQ(r.inputs, (Names{"tune.mp3", "beep.wav", "a.jpg", "b.png"}));
  ASSERT_EQ(plan.leftOut.size(), 1u);
  // leftOut points at the skipped Slide itself, so its path can be read.
  EXPECT_EQ(plan.leftOut[0]->path, "bad.jpg");
  EXPECT_EQ(r.out, "out.mpf");
  EXPECT_EQ(r.onRefusal, authoring::OnRefusal::LeaveOut);
  EXPECT_EQ(r.leastSlides, 1u);
  ASSERT_TRUE(r.slides.fit.has_value());
  // Qhd fits pictures to 2560 by 1440.
  EXPECT_EQ(*r.slides.fit, (PictureSize{2560, 1440}));
  EXPECT_TRUE(r.slides.upright) << "fitting turns upright first, as mpftool's --fit does";
  EXPECT_EQ(r.slides.quality, 77);

  PackageHeader expected;
  // soundOn false in the settings is written as SoundOff 1 in the header.
  expected.SetInterval(300);
  expected.SetRandomOrder(1);
  expected.SetSoundOff(1);
  expected.SetIgnoreMouseMove(1);
  expected.SetEffectMask("1010");
  expected.SetFirstSoundOnly(1);
  expected.SetSoundContinue(0);
  EXPECT_EQ(r.header, expected) << "every byte no setting names stays zero";

  struct Target {
    TargetScreen target;
    bool upright;
    std::optional<PictureSize> fit;
    bool plannedUpright;
  };
  // thisPc is used only when the target is ThisPc. With Keep, fit stays empty and upright follows
  // the setting. When there is a size to fit, upright is true even if the setting is false.
  s.thisPc = {1366, 768};
  for (const Target& t : {Target{TargetScreen::ThisPc, false, PictureSize{1366, 768}, true},
                          Target{TargetScreen::FullHd, false, PictureSize{1920, 1080}, true},
                          Target{TargetScreen::Uhd, true, PictureSize{3840, 2160}, true},
                          Target{TargetScreen::Keep, true, std::nullopt, true},
                          Target{TargetScreen::Keep, false, std::nullopt, false}}) {
    s.target = t.target;
    s.upright = t.upright;
    const authoring::PackRequest planned = d.Plan("x.mpf").request;
    EXPECT_EQ(planned.slides.fit, t.fit) << static_cast<int>(t.target);
    EXPECT_EQ(planned.slides.upright, t.plannedUpright) << static_cast<int>(t.target);
    // The photos are arranged on the screen only when there is one to fit.
    EXPECT_EQ(planned.slides.around, t.fit ? pictures::Around::Blur : pictures::Around::Black)
        << static_cast<int>(t.target);
  }
  s.target = TargetScreen::FullHd;
  // An around chosen explicitly, and its fillLoss and caption kind, go into the slide options
  // unchanged.
  s.around = pictures::Around::Fill;
  s.fillLoss = 30;
  s.caption = authoring::CaptionKind::Name;
  const authoring::SlideOptions laid = d.Plan("x.mpf").request.slides;
  EXPECT_EQ(laid.around, pictures::Around::Fill);
  EXPECT_EQ(laid.fillLoss, 30);
  EXPECT_EQ(laid.caption, authoring::CaptionKind::Name);
}

TEST(MakerDocument, AnOpenedPackagesSettingsComeBackUnchanged) {
  // Headers as mpftool pack writes them: the plan writes the same bytes.
  for (const std::string& mask : {std::string(126, '1'), std::string("0101"), std::string(128, '1'), std::string()}) {
    for (int variant = 0; variant < 2; ++variant) {
      PackageHeader h;
      h.SetInterval(variant ? 0 : 65535);
      h.SetRandomOrder(variant);
      h.SetSoundOff(variant);
      h.SetIgnoreMouseMove(variant);
      h.SetEffectMask(mask);
      h.SetFirstSoundOnly(variant);
      h.SetSoundContinue(1 - variant);
      MakerDocument d;
      // A Date caption is set before TakeSettingsOf. The check that the plan does not compose
      // shows that taking a package's settings resets this too.
      d.Settings().caption = authoring::CaptionKind::Date;
      d.TakeSettingsOf(h);
      EXPECT_EQ(d.Plan("x.mpf").request.header, h) << mask << " " << variant;
      EXPECT_EQ(d.Settings().target, TargetScreen::Keep) << "the package's pictures are kept as they are";
      EXPECT_FALSE(d.Plan("x.mpf").request.slides.upright);
      EXPECT_FALSE(authoring::Composes(d.Plan("x.mpf").request.slides)) << "its slides are not captioned again";
    }
  }
}

TEST(MakerDocument, MarksPicturesLargerThanTheirScreen) {
  struct Case {
    const char* label;
    PictureSize size;
    int orientation;
    TargetScreen target;
    bool upright;
    bool larger;
  };
  // With upright on, orientation 6 swaps the stored sides, so 1920 by 1080 is measured as 1080
  // wide by 1920 tall. With Keep, the stored size is compared against thisPc: 1400 by 800 is
  // larger than 1366 by 768.
  const Case cases[] = {
      {"fits", {1920, 1080}, 1, TargetScreen::FullHd, true, false},
      {"wider", {1921, 1080}, 1, TargetScreen::FullHd, true, true},
      {"sideways, turned, too tall", {1080, 1920}, 1, TargetScreen::FullHd, true, true},
      {"stored wide but turned upright: too tall", {1920, 1080}, 6, TargetScreen::FullHd, true, true},
      {"kept as stored, measured against this PC", {1400, 800}, 6, TargetScreen::Keep, false, true},
      {"kept, fits this PC", {1366, 768}, 1, TargetScreen::Keep, false, false},
  };
  for (const Case& c : cases) {
    MakerDocument d;
    d.Settings().thisPc = {1366, 768};
    d.Settings().target = c.target;
    d.Settings().upright = c.upright;
    d.Add({"p.jpg"});
    PictureFacts facts;
    facts.size = c.size;
    facts.orientation = c.orientation;
    d.SetFacts(d.Slides()[0].id, facts);
    EXPECT_EQ(d.LargerThanScreen(d.Slides()[0]), c.larger) << c.label;
  }
}

TEST(MakerDocument, TypedCaptionsAreOneLineAndGoIntoThePlanOfTheirSlide) {
  MakerDocument d;
  d.Add({"a.jpg", "b.jpg", "c.jpg"});
  // Leading and trailing blanks are trimmed. The CR and the LF each become a space, so the two
  // lines are joined by two spaces.
  d.SetCaption(d.Slides()[0].id, "  On the beach\r\nwith Anna\t ");
  d.SetCaption(d.Slides()[1].id, "   ");
  d.SetCaption(d.Slides()[2].id, "Harbour");
  d.SetProblem(d.Slides()[2].id, "a damaged JPEG picture");
  EXPECT_EQ(d.Slides()[0].caption, "On the beach  with Anna");
  EXPECT_EQ(d.Slides()[1].caption, "") << "blanks only: the caption file's, if any";
  const authoring::SlideOptions planned = d.Plan("x.mpf").request.slides;
  // The captions are keyed by path. b.jpg has only blanks, and c.jpg is left out because it has a
  // problem.
  EXPECT_EQ(planned.captions, (std::map<std::string, std::string>{{"a.jpg", "On the beach  with Anna"}}))
      << "none for a slide without one, nor for one left out";
}

TEST(MakerDocument, PartnersAreTwoPortraitsInARowOfTheUsableSlidesAsTheBuildPairsThem) {
  const PictureSize wide{400, 300}, tall{300, 400};
  struct Case {
    const char* label;
    pictures::Around around;
    TargetScreen target;
    // {0,0} stands for an unusable picture: the loop below gives it a problem instead of facts.
    std::vector<std::pair<PictureSize, int>> pictures;  // size as stored, orientation; {0,0}: cannot be used
    std::vector<std::optional<size_t>> partners;
  };
  const std::optional<size_t> none;
  // Partners gives, for each slide index, the index of its pair or none. Portraits are paired in
  // order, so three portraits pair 0 with 1 and leave 2 alone, since a wide picture follows.
  // Pairing happens only with around Pair and a target that fits.
  const Case cases[] = {
      {"pairs in order", pictures::Around::Pair, TargetScreen::FullHd,
       {{tall, 1}, {tall, 1}, {tall, 1}, {wide, 1}, {tall, 1}},
       {1, 0, none, none, none}},
      {"a stored-wide photo taken sideways is a portrait", pictures::Around::Pair, TargetScreen::FullHd,
       {{wide, 6}, {tall, 1}}, {1, 0}},
      {"a slide left out does not part the two around it", pictures::Around::Pair, TargetScreen::FullHd,
       {{tall, 1}, {{0, 0}, 1}, {tall, 1}}, {2, none, 0}},
      {"no pairs under blur", pictures::Around::Blur, TargetScreen::FullHd, {{tall, 1}, {tall, 1}}, {none, none}},
      {"nor with the pictures kept", pictures::Around::Pair, TargetScreen::Keep, {{tall, 1}, {tall, 1}},
       {none, none}},
  };
  for (const Case& c : cases) {
    MakerDocument d;
    std::vector<std::string> names;
    for (size_t i = 0; i < c.pictures.size(); ++i) names.push_back("p" + std::to_string(i) + ".jpg");
    d.Add(names);
    for (size_t i = 0; i < c.pictures.size(); ++i) {
      const auto& [size, orientation] = c.pictures[i];
      if (size.width == 0) {
        d.SetProblem(d.Slides()[i].id, "a damaged JPEG picture");
      } else {
        // Size, orientation and an empty date taken.
        d.SetFacts(d.Slides()[i].id, PictureFacts{size, orientation, ""});
      }
    }
    d.Settings().around = c.around;
    d.Settings().target = c.target;
    EXPECT_EQ(d.Partners(), c.partners) << c.label;
  }
}

}  // namespace
}  // namespace pavonix::maker

#include "maker/effect_names.h"

namespace pavonix::maker {
namespace {

TEST(EffectNames, TheCataloguesNamesInWords) {
  struct Case {
    const char* name;
    const char* words;
  };
  const Case cases[] = {
      {"StretchInFromRight", "Stretch in from right"},
      {"ZoomOutFromCenterH", "Zoom out from center (horizontal)"},
      {"BlindsInterleavedV", "Blinds interleaved (vertical)"},
      {"IrisIn", "Iris in"},
      {"Dissolve", "Dissolve"},
      {"H", "H"},
  };
  // EffectWords splits a name at its capitals and lowers the later words. A final H or V becomes
  // "(horizontal)" or "(vertical)", while a name that is only "H" stays as it is.
  for (const Case& c : cases) EXPECT_EQ(EffectWords(c.name), c.words);
  // EffectTitle takes the effect's number from 1. Number 127 gives an empty string.
  EXPECT_EQ(EffectTitle(1), "Stretch in from right");
  EXPECT_EQ(EffectTitle(120), "The new slide at once");
  EXPECT_EQ(EffectTitle(127), "");
}

}  // namespace
}  // namespace pavonix::maker
