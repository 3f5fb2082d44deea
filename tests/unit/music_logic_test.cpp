/*
 * Tests of BackgroundMusic, each driven through a FakeShow built over a fake package with the
 * given track kinds. Create picks a first track and writes it out, and Show starts it playing.
 * PlayOn and FinishTrack then report each track as played to its end and collect the tracks that
 * followed. Assertions look at the fake players, at per-track write counts and at the log of
 * player calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/unit/music_support.h"

namespace pavonix {
namespace {

using test::FakeShow;
using test::kMid;
using test::kMp3;
using test::kWav;
using test::ShowSettings;
using test::TrackPayload;

// Only the track kinds are set; every other setting keeps the default of ShowSettings.
ShowSettings Tracks(std::vector<uint16_t> kinds) {
  ShowSettings settings;
  settings.kinds = std::move(kinds);
  return settings;
}

std::string Describe(const std::vector<int32_t>& tracks) {
  std::string text;
  for (int32_t t : tracks) text += std::to_string(t) + " ";
  return text;
}

TEST(MusicTracks, OneTrackRepeatsWithoutBeingWrittenAgain) {
  for (uint16_t kind : {kMp3, kWav}) {
    SCOPED_TRACE(kind);
    FakeShow show(Tracks({kind}));
    show.Create();
    show.Show();
    // writes counts extractions per track, so a count of 1 after five plays shows that repeats
    // reuse the file already written.
    EXPECT_EQ(show.PlayOn(5), (std::vector<int32_t>{0, 0, 0, 0, 0}));
    EXPECT_TRUE(show.AnythingPlaying());
    EXPECT_EQ(show.writes[0], 1);
  }
}

TEST(MusicTracks, FirstSoundOnlyOneAlwaysPlaysTrackZero) {
  ShowSettings settings = Tracks({kMp3, kMp3, kWav});
  settings.firstSoundOnly = 1;
  FakeShow show(settings);
  show.Create();
  show.Show();
  EXPECT_EQ(show.PlayOn(6), (std::vector<int32_t>(6, 0)));
  // The map has the single key 0, so no other track was ever written out.
  EXPECT_EQ(show.writes, (std::map<int32_t, int>{{0, 1}}));
}

// Every cycle plays each track once, and a cycle never opens with the track that
// closed the one before.  FirstSoundOnly 2 is no different from 0.
TEST(MusicTracks, CyclesPlayEveryTrackOnceAndNeverRepeatAcrossTheSeam) {
  // Each seed changes the random choices, so the cycle rules are checked against several shuffles.
  for (uint8_t firstSoundOnly : {0, 2}) {
    for (uint64_t seed : {1, 2, 3, 4, 5}) {
      ShowSettings settings = Tracks({kMp3, kWav, kMp3});
      settings.firstSoundOnly = firstSoundOnly;
      settings.seed = seed;
      FakeShow show(settings);
      show.Create();
      show.Show();
      const std::vector<int32_t> played = show.PlayOn(60);
      ASSERT_EQ(played.size(), 60u);
      SCOPED_TRACE("FirstSoundOnly " + std::to_string(firstSoundOnly) + ", played " + Describe(played));
      // With three tracks, played[0..2], played[3..5] and so on are cycles; sorted, each must be
      // 0, 1, 2.
      for (size_t cycle = 0; cycle < played.size(); cycle += 3) {
        std::vector<int32_t> tracks(played.begin() + cycle, played.begin() + cycle + 3);
        std::sort(tracks.begin(), tracks.end());
        EXPECT_EQ(tracks, (std::vector<int32_t>{0, 1, 2})) << "cycle at " << cycle;
        if (cycle > 0) {
          // played[cycle - 1] closed the previous cycle; for example played[3] is compared with
          // played[2].
          EXPECT_NE(played[cycle], played[cycle - 1]) << "cycle at " << cycle;
        }
      }
    }
  }
}

TEST(MusicTracks, ThePlayerFindsTheTrackThatWasChosen) {
  FakeShow show(Tracks({kMp3, kMp3, kWav, kWav}));
  show.Create();
  show.Show();
  for (int i = 0; i < 12; ++i) {
    const int32_t track = show.music.CurrentTrack();
    // Each payload is "track N", so the content the playing player read names the track it was
    // given.
    const std::string& content = show.mp3.playing ? show.mp3.content : show.media.content;
    ASSERT_TRUE(show.AnythingPlaying()) << "after " << i << " tracks";
    // A failed assertion names the play it stopped at, because the loop runs twelve times.
    EXPECT_EQ(content, TrackPayload(track));
    show.FinishTrack();
  }
}

// Two tracks of one kind share one sound file, which the finished track's player
// still holds when the next track is written.
TEST(MusicTracks, TracksThatShareASoundFileAllPlay) {
  for (uint16_t kind : {kMp3, kWav}) {
    SCOPED_TRACE(kind);
    FakeShow show(Tracks({kind, kind}));
    show.Create();
    show.Show();
    const std::vector<int32_t> played = show.PlayOn(10);
    // Ten plays in a row show that the file still held by the finished track's player did not stop
    // the next track from being written.
    EXPECT_EQ(played.size(), 10u) << Describe(played);
    EXPECT_FALSE(show.music.Ended());
  }
}

TEST(MusicTracks, SoundContinueZeroWritesTheNextTrackButPlaysNothing) {
  ShowSettings settings = Tracks({kMp3, kWav});
  settings.soundContinue = 0;
  FakeShow show(settings);
  show.Create();
  show.Show();
  const int32_t first = show.music.CurrentTrack();
  const size_t calls = show.log.size();
  // The first track is the only one returned, because after it ends nothing is playing and PlayOn
  // stops.
  EXPECT_EQ(show.PlayOn(5), (std::vector<int32_t>{first}));
  // With two tracks, 1 - first is the other index, which was written even though it never played.
  EXPECT_EQ(show.writes[1 - first], 1);
  EXPECT_EQ(show.music.CurrentTrack(), 1 - first);
  // Log entries from before the first track finished are skipped; after that, no entry may be a
  // play call.
  for (size_t i = calls; i < show.log.size(); ++i) {
    EXPECT_EQ(show.log[i].find("play"), std::string::npos) << show.log[i];
  }
}

// Without a wave device, with sound off, or without the sound file there is no
// music, yet the first track was written when the window was created.
TEST(MusicGates, NoMusicButTheFirstTrackIsWritten) {
  struct Case {
    const char* label;
    uint16_t kind;
    uint32_t waveDevices;
    uint8_t soundOff;
    bool fileVanishes;
  };
  const Case cases[] = {
      {"no wave device, mid track", kMid, 0, 0, false},
      {"no wave device, mp3 track", kMp3, 0, 0, false},
      {"sound off", kWav, 1, 1, false},
      {"sound off, any nonzero value", kMp3, 1, 200, false},
      {"sound file deleted", kMp3, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ShowSettings settings = Tracks({c.kind, c.kind});
    settings.waveDevices = c.waveDevices;
    // Any nonzero soundOff silences the music; the case with 200 checks that it is not compared
    // against 1 only.
    settings.soundOff = c.soundOff;
    FakeShow show(settings);
    show.deleteAfterWrite = c.fileVanishes;
    show.Create();
    EXPECT_EQ(show.writes[show.music.CurrentTrack()], 1);
    // A sound file name exists, so the track was written out even though nothing will play.
    EXPECT_NE(show.music.SoundFile(), "");
    show.Show();
    // The log stays empty only if Show made no call at all to either player.
    EXPECT_TRUE(show.log.empty()) << show.log.front();
  }
}

TEST(MusicGates, ANextSoundFileThatVanishedEndsTheMusic) {
  FakeShow show(Tracks({kMp3, kWav, kMp3}));
  show.Create();
  show.Show();
  // Files are deleted only from here on, so the first track plays and only the next one's file
  // vanishes.
  show.deleteAfterWrite = true;
  EXPECT_EQ(show.PlayOn(5).size(), 1u);
  EXPECT_FALSE(show.AnythingPlaying());
}

TEST(MusicGates, APackageWithoutTracksHasNoMusic) {
  FakeShow show(Tracks({}));
  // With no tracks there is nothing to choose from, so even before Create the choice is -1.
  EXPECT_EQ(show.music.ChooseNextTrack(), -1);
  show.Create();
  show.Show();
  EXPECT_EQ(show.music.CurrentTrack(), -1);
  EXPECT_EQ(show.music.SoundFile(), "");
  EXPECT_TRUE(show.log.empty());
}

TEST(MusicFailures, AFirstTrackThatCannotBeWrittenLeavesTheShowSilent) {
  FakeShow show(Tracks({kMp3, kWav}));
  // The package is held with no sharing, so writing the track out fails while a track is still
  // chosen.
  show.HoldPackage();
  EXPECT_NO_THROW(show.Create());
  // A track was chosen, but its file name stays empty because writing it out failed.
  EXPECT_NE(show.music.CurrentTrack(), -1);
  EXPECT_EQ(show.music.SoundFile(), "");
  show.ReleasePackage();
  EXPECT_NO_THROW(show.Show());
  EXPECT_TRUE(show.log.empty());
}

TEST(MusicFailures, ANextTrackThatCannotBeWrittenEndsTheMusic) {
  FakeShow show(Tracks({kMp3, kWav, kMp3}));
  show.Create();
  show.Show();
  // This comes after Show, so only the next track's write-out fails.
  show.HoldPackage();
  EXPECT_NO_THROW(show.FinishTrack());
  EXPECT_FALSE(show.AnythingPlaying());
  EXPECT_TRUE(show.music.Ended());
  // Even a stray report later on starts nothing again.
  show.ReleasePackage();
  show.music.MP3PlayerEndPlay(kMp3EndedNaturally);
  show.music.SaverMediaPlayerNotify(MciNotifyValue::Successful, MciMode::Stopped);
  EXPECT_FALSE(show.AnythingPlaying());
}

TEST(MusicFailures, AFileThatMciRefusesEndsTheMusic) {
  FakeShow show(Tracks({kWav}));
  show.Create();
  // The sound file is replaced by an empty one and then held with no sharing, so the media
  // player's open throws.
  show.files.SetFile(show.music.SoundFile(), {});
  auto holder = show.files.OpenRead(show.music.SoundFile(), FileShare::None);
  // The error thrown by the fake media player must not escape Show.
  EXPECT_NO_THROW(show.Show());
  EXPECT_FALSE(show.AnythingPlaying());
  EXPECT_TRUE(show.music.Ended());
}

TEST(MusicReports, OnlyANaturalEndMovesOn) {
  struct Case {
    const char* label;
    bool mp3;
    int32_t reason;
    MciNotifyValue value;
    MciMode mode;
    bool movesOn;
  };
  // For the mp3 player, a reason of 0 marks the end of the file and 1 and 2 do not; for media,
  // only Successful together with Stopped counts.
  const Case cases[] = {
      {"mp3 played to its end", true, 0, {}, {}, true},
      {"mp3 stopped by a call", true, 1, {}, {}, false},
      {"mp3 failed", true, 2, {}, {}, false},
      {"media successful, stopped", false, 0, MciNotifyValue::Successful, MciMode::Stopped, true},
      {"media successful, still playing", false, 0, MciNotifyValue::Successful, MciMode::Playing, false},
      {"media superseded", false, 0, MciNotifyValue::Superseded, MciMode::Stopped, false},
      {"media aborted", false, 0, MciNotifyValue::Aborted, MciMode::Stopped, false},
      {"media failure", false, 0, MciNotifyValue::Failure, MciMode::Stopped, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The second track's kind differs from the first, so moving on shows up as a change of
    // CurrentTrack.
    FakeShow show(Tracks({c.mp3 ? kMp3 : kWav, kMid}));
    show.Create();
    const int32_t first = show.music.CurrentTrack();
    if (c.mp3) {
      show.music.MP3PlayerEndPlay(c.reason);
    } else {
      show.music.SaverMediaPlayerNotify(c.value, c.mode);
    }
    EXPECT_EQ(show.music.CurrentTrack() != first, c.movesOn);
  }
}

TEST(MusicStop, EndingTheShowSilencesAnMp3AtOnce) {
  FakeShow show(Tracks({kMp3, kMp3}));
  show.Create();
  show.Show();
  show.End();
  EXPECT_TRUE(show.mp3.destroyed);
  EXPECT_FALSE(show.mp3.playing);
  // The destroyed player is never touched again.
  const size_t calls = show.log.size();
  // The end report is ignored, since the log does not grow.
  show.music.MP3PlayerEndPlay(kMp3EndedNaturally);
  EXPECT_EQ(show.log.size(), calls);
}

TEST(MusicStop, AMediaTrackPlaysOnAfterTheShowEnds) {
  FakeShow show(Tracks({kWav, kWav}));
  show.Create();
  show.Show();
  show.End();
  EXPECT_TRUE(show.media.playing);
  EXPECT_FALSE(show.mp3.destroyed);
  // When it ends the show is over: nothing follows it.
  show.FinishTrack();
  EXPECT_FALSE(show.AnythingPlaying());
  // writes has a single key, so only the first track was ever written out.
  EXPECT_EQ(show.writes.size(), 1u);
}

}  // namespace
}  // namespace pavonix
