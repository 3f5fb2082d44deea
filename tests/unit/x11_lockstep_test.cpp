// The modules of one show in processes of their own: the plan they share, and
// the slides, effects and beats each works out from it alone.
#include <gtest/gtest.h>

#include <set>

#include "engine/x11/lockstep.h"
#include "engine/x11/module_role.h"
#include "engine/x11/placement.h"

namespace pavonix::x11 {
namespace {

constexpr PackageFingerprint kPackage{5, 123456, 0x0123456789ABCDEFull};

ShowPlan Plan(uint64_t seed = 0x1234) {
  ShowPlan plan;
  plan.seed = seed;
  plan.originMs = 1'765'650'000'123;
  plan.package = kPackage;
  return plan;
}

class FakeWall final : public WallClock {
 public:
  int64_t NowMs() override { return now; }
  int64_t now = 0;
};

// Makes no pauses.
class NoSleepClock final : public SlideClock {
 public:
  void Sleep(int32_t) override {}
  void Wait(int32_t, StopRequest&) override {}
};

// One module's copy of the show, with its own wall clock.
struct Module {
  Module(const ShowPlan& plan, int32_t slides, bool random, bool each, int32_t monitor, int32_t monitors,
         ContinuePoint start = {})
      : show(Setup(plan, slides, random, each, monitor, monitors, std::move(start)), wall, frames, nullptr) {
    wall.now = plan.originMs;
  }
  static LockstepSetup Setup(const ShowPlan& plan, int32_t slides, bool random, bool each, int32_t monitor,
                             int32_t monitors, ContinuePoint start) {
    LockstepSetup s;
    s.plan = plan;
    s.imageCount = slides;
    s.random = random;
    s.intervalSeconds = 10;
    s.each = each;
    s.monitor = monitor;
    s.monitors = monitors;
    s.start = std::move(start);
    return s;
  }
  FakeWall wall;
  NoSleepClock frames;
  LockstepShow show;
};

TEST(ShowPlan, TextRoundTripsAndAnythingElseIsNoPlan) {
  ShowPlan plan = Plan(0xFEDCBA9876543210ull);
  plan.continueText = "pavonix-continue 1 slides=5 size=123456 directory=0123456789abcdef order=sequential last=2\n";
  const std::string text = FormatShowPlan(plan);
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "pavonix-plan 1 seed=fedcba9876543210 origin=1765650000123 slides=5 size=123456 "
            "directory=0123456789abcdef");
  EXPECT_EQ(ParseShowPlan(text), plan);
  plan.continueText.clear();
  EXPECT_EQ(ParseShowPlan(FormatShowPlan(plan)), plan);

  const std::string line = "pavonix-plan 1 seed=fedcba9876543210 origin=17 slides=5 size=9 directory=0123456789abcdef";
  const char* bad[] = {
      "",
      "pavonix-plan 1 seed=fedcba9876543210 origin=17 slides=5 size=9 directory=0123456789abcdef",  // no line end
      "pavonix-plan 2 seed=fedcba9876543210 origin=17 slides=5 size=9 directory=0123456789abcdef\n",
      "pavonix-plan 1 seed=fedcba987654321 origin=17 slides=5 size=9 directory=0123456789abcdef\n",
      "pavonix-plan 1 seed=fedcba9876543210 origin=+17 slides=5 size=9 directory=0123456789abcdef\n",
      "pavonix-plan 1 seed=fedcba9876543210 origin=17 slides=5x size=9 directory=0123456789abcdef\n",
      "pavonix-plan 1 seed=fedcba9876543210 origin=17 slides=5 size=9\n",
      "pavonix-plan 1 seed=fedcba9876543210 origin=17 slides=5 size=9 directory=0123456789abcdef extra=1\n",
      "pavonix-continue 1 seed=fedcba9876543210 origin=17 slides=5 size=9 directory=0123456789abcdef\n",
  };
  ASSERT_TRUE(ParseShowPlan(line + "\n"));
  for (const char* text : bad) EXPECT_FALSE(ParseShowPlan(text)) << text;
}

TEST(Lockstep, EachModuleTakesItsOwnSlidesOfOneSequence) {
  const ShowPlan plan = Plan();
  // Two monitors, five slides in order.  Monitor 1's beat runs half an interval
  // ahead, so it takes the next slide first: monitor 1 shows 1, 2, 4, 1; monitor 0
  // 0, 3, 0, 2, whichever of the two modules asks first.
  Module primary(plan, 5, false, true, 0, 2);
  Module second(plan, 5, false, true, 1, 2);
  const int64_t period = MonitorBeat(plan, 10, 0, 2, true).PeriodMs();
  std::vector<int32_t> a, b;
  for (int pass = 0; pass < 4; ++pass) {
    b.push_back(second.show.NextPicture(0));
    a.push_back(primary.show.NextPicture(0));
    primary.wall.now += period;
    second.wall.now += period;
  }
  EXPECT_EQ(a, (std::vector<int32_t>{0, 3, 0, 2}));
  EXPECT_EQ(b, (std::vector<int32_t>{1, 2, 4, 1}));

  // Continuing after slide 2: the monitors start on 3 and 4.
  Module resumedPrimary(plan, 5, false, true, 0, 2, ContinuePoint{2, {}});
  Module resumedSecond(plan, 5, false, true, 1, 2, ContinuePoint{2, {}});
  EXPECT_EQ(resumedPrimary.show.NextPicture(0), 3);
  EXPECT_EQ(resumedSecond.show.NextPicture(0), 4);
}

TEST(Lockstep, RandomModulesShareOneCycleAndAModuleBehindCatchesUp) {
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    const ShowPlan plan = Plan(seed);
    const int64_t period = MonitorBeat(plan, 10, 0, 2, true).PeriodMs();
    Module primary(plan, 4, true, true, 0, 2);
    Module second(plan, 4, true, true, 1, 2);
    // A third copy of the second monitor's module that sleeps through passes 1
    // to 3 (a slow machine): at pass 4 it shows what the other copy shows.
    Module late(plan, 4, true, true, 1, 2);
    std::vector<int32_t> a, b;
    for (int pass = 0; pass < 6; ++pass) {
      a.push_back(primary.show.NextPicture(0));
      b.push_back(second.show.NextPicture(0));
      if (pass == 0 || pass >= 4) {
        late.wall.now = second.wall.now;
        EXPECT_EQ(late.show.NextPicture(0), b.back());
        EXPECT_EQ(late.show.Pass(), pass);
      }
      primary.wall.now += period;
      second.wall.now += period;
    }
    // Never one slide on both monitors at once: monitor 1 changes first, while
    // monitor 0 still shows its slide of the pass before.
    for (int pass = 0; pass < 6; ++pass) EXPECT_NE(a[pass], b[pass]) << "pass " << pass;
    for (int pass = 0; pass + 1 < 6; ++pass) EXPECT_NE(a[pass], b[pass + 1]) << "pass " << pass;
    // Two passes of two monitors: the four slides once each, then the next cycle.
    EXPECT_EQ((std::set<int32_t>{a[0], b[0], a[1], b[1]}), (std::set<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ((std::set<int32_t>{a[2], b[2], a[3], b[3]}), (std::set<int32_t>{0, 1, 2, 3}));
  }
}

TEST(Lockstep, SameModeFollowsOneSequenceAndEffectAtOneBeat) {
  const ShowPlan plan = Plan(77);
  Module primary(plan, 6, true, false, 0, 2);
  Module second(plan, 6, true, false, 1, 2);
  const std::vector<int32_t> enabled{3, 13, 30, 56, 57};
  std::set<int32_t> effects;
  const int64_t period = MonitorBeat(plan, 10, 0, 2, false).PeriodMs();
  EXPECT_EQ(MonitorBeat(plan, 10, 1, 2, false).StartOf(3), MonitorBeat(plan, 10, 0, 2, false).StartOf(3));
  for (int pass = 0; pass < 5; ++pass) {
    EXPECT_EQ(primary.show.NextPicture(0), second.show.NextPicture(0));
    const int32_t effect = primary.show.NextEffect(0, enabled);
    EXPECT_EQ(second.show.NextEffect(0, enabled), effect);
    effects.insert(effect);
    primary.wall.now += period;
    second.wall.now += period;
  }
  // Every enabled effect once in a cycle of five passes.
  EXPECT_EQ(effects, (std::set<int32_t>(enabled.begin(), enabled.end())));
  // In `each` mode the slide thread keeps its own effects.
  Module each(plan, 6, true, true, 0, 2);
  each.show.NextPicture(0);
  EXPECT_EQ(each.show.NextEffect(0, enabled), 0);
}

TEST(Lockstep, BeatsOfEachModeAreStaggered) {
  const ShowPlan plan = Plan();
  // Three monitors, a 9 s interval: monitor k changes k thirds of it early.
  const ShowBeat m0 = MonitorBeat(plan, 9, 0, 3, true);
  const ShowBeat m1 = MonitorBeat(plan, 9, 1, 3, true);
  const ShowBeat m2 = MonitorBeat(plan, 9, 2, 3, true);
  EXPECT_EQ(m0.PeriodMs(), 9000 + kTransitionAllowanceMs);
  EXPECT_EQ(m0.StartOf(1) - m1.StartOf(1), 3000);
  EXPECT_EQ(m0.StartOf(1) - m2.StartOf(1), 6000);
  EXPECT_EQ(m0.PassAt(plan.originMs - 5), 0);
  EXPECT_EQ(m0.PassAt(m0.StartOf(2) - 1), 1);
  EXPECT_EQ(m0.PassAt(m0.StartOf(2)), 2);

}

// A module that reads its next slide ahead asks for it in the pause of the
// pass before: it gets the slide and effect of the beat's next pass, as a copy
// asking when that pass begins does, and its pause lasts until that pass.  One
// that fell behind past the next beat takes the pass after it, on its beat.
TEST(Lockstep, ASlideAskedAheadIsTheNextBeatsAndThePauseWaitsForIt) {
  const std::vector<int32_t> enabled{3, 13, 30, 56, 57};
  for (const bool each : {true, false}) {
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE(testing::Message() << (each ? "each" : "same") << " seed " << seed);
      const ShowPlan plan = Plan(seed);
      const ShowBeat beat = MonitorBeat(plan, 10, 1, 2, each);
      Module onTime(plan, 5, true, each, 1, 2);
      Module ahead(plan, 5, true, each, 1, 2);
      for (int64_t pass = 0; pass < 8; ++pass) {
        onTime.wall.now = beat.StartOf(pass) + 5;
        const int32_t expected = onTime.show.NextPicture(0);
        int32_t slide = 0;
        if (pass == 0) {
          ahead.wall.now = onTime.wall.now;
          slide = ahead.show.NextPicture(0);
        } else if (pass == 5) {
          continue;  // the module below was too late for pass 5
        } else if (pass == 6) {
          // Pass 4's transition ran past pass 5's beat.
          ahead.wall.now = beat.StartOf(5) + 100;
          slide = ahead.show.NextPictureAhead(0);
          EXPECT_EQ(ahead.show.PauseEndMs(), beat.StartOf(6));
          ahead.wall.now = beat.StartOf(6) + 5;
          ahead.show.PassBegins(0);
        } else {
          // In the pause of the pass before, after its transition.
          ahead.wall.now = beat.StartOf(pass - 1) + 3000;
          slide = ahead.show.NextPictureAhead(0);
          EXPECT_EQ(ahead.show.PauseEndMs(), beat.StartOf(pass)) << "pass " << pass;
          ahead.wall.now = beat.StartOf(pass) + 5;
          ahead.show.PassBegins(0);
        }
        EXPECT_EQ(slide, expected) << "pass " << pass;
        EXPECT_EQ(ahead.show.Pass(), pass);
        EXPECT_EQ(ahead.show.NextEffect(0, enabled), onTime.show.NextEffect(0, enabled)) << "pass " << pass;
        EXPECT_EQ(ahead.show.PauseEndMs(), beat.StartOf(pass + 1)) << "pass " << pass;
      }
    }
  }
}

// A module's part of the show by the package's option and its window's place.
TEST(ModuleRole, ByModeAndWindowPlace) {
  // The primary 1920x1080 at (1024, 0), a second 1024x768 at (0, 0) on its left.
  const std::vector<TRect> monitors{{1024, 0, 2944, 1080}, {0, 0, 1024, 768}};
  const TRect onPrimary = monitors[0], onSecond = monitors[1];
  const TRect preview{100, 100, 420, 340}, root{0, 0, 2944, 1080};
  struct Case {
    MonitorsMode mode;
    bool continues;
    TRect window;
    ModuleRole role;
  };
  // slides, monitor, monitors, fit, lockstep, continues, records, music
  const Case cases[] = {
      {MonitorsMode::Each, true, onPrimary, {true, 0, 2, false, true, true, true, true}},
      {MonitorsMode::Each, true, onSecond, {true, 1, 2, true, true, true, false, false}},
      {MonitorsMode::Same, false, onPrimary, {true, 0, 2, false, true, false, false, true}},
      {MonitorsMode::Same, true, onSecond, {true, 1, 2, true, true, true, false, false}},
      {MonitorsMode::Primary, true, onPrimary, {true, 0, 1, false, false, true, true, true}},
      {MonitorsMode::Primary, true, onSecond, {false, 1, 1, false, false, false, false, false}},
      // A preview pane: the slides fitted, nothing continued, whatever the mode.
      {MonitorsMode::Each, true, preview, {true, 0, 1, true, false, false, false, true}},
      // The root window over both monitors: one show over all of it.
      {MonitorsMode::Each, true, root, {true, 0, 1, false, false, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(static_cast<int>(c.mode)) + " at " + std::to_string(c.window.Left));
    EXPECT_EQ(DecideModuleRole(PackageOptions{c.mode, c.continues}, monitors, c.window), c.role);
  }
  // One monitor: every mode is the show as ever.
  EXPECT_EQ(DecideModuleRole(PackageOptions{MonitorsMode::Same, true}, {onPrimary}, onPrimary),
            (ModuleRole{true, 0, 1, false, false, true, true, true}));
}

TEST(Placement, MonitorsInTheShowsOrder) {
  const TRect screen{0, 0, 2944, 1080};
  const TRect left{0, 0, 1024, 768}, right{1024, 0, 2944, 1080};
  // RandR's primary first, then the others as listed; without a primary, the first.
  EXPECT_EQ(OrderMonitors({{left, false}, {right, true}}, screen), (std::vector<TRect>{right, left}));
  EXPECT_EQ(OrderMonitors({{left, false}, {right, false}}, screen), (std::vector<TRect>{left, right}));
  EXPECT_EQ(OrderMonitors({{TRect{}, true}, {right, false}}, screen), (std::vector<TRect>{right}));
  EXPECT_EQ(OrderMonitors({}, screen), (std::vector<TRect>{screen}));
  // The monitors that show slides: a clone of the primary does not.
  const TRect clone = right;
  EXPECT_EQ(ShowMonitors({right, left, clone}, true), (std::vector<TRect>{right, left}));
  EXPECT_EQ(ShowMonitors({right, left}, false), (std::vector<TRect>{right}));
  EXPECT_EQ(MonitorIndexAt({right, left}, {10, 10}), 1);
  EXPECT_EQ(MonitorIndexAt({}, {10, 10}), -1);
}

}  // namespace
}  // namespace pavonix::x11
