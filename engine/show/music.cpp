#include "engine/show/music.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "paths/path_rules.h"

namespace pavonix {

std::string LowerCaseExtension(const std::string& fileName) {
  const std::string_view name = NamePart(fileName, SystemLeadBytes());
  const size_t dot = FindLastCharOf(name, ".", SystemLeadBytes());
  if (dot == std::string_view::npos) return {};
  std::string extension(name.substr(dot));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return extension;
}

bool IsMp3FileName(const std::string& fileName) { return LowerCaseExtension(fileName) == ".mp3"; }

BackgroundMusic::BackgroundMusic(const MusicEnvironment& environment)
    : environment_(environment), random_(environment.random) {
  if (!random_) {
    ownRandom_ = std::make_unique<Xoshiro256>(Xoshiro256::FromClock());
    random_ = ownRandom_.get();
  }
}

int32_t BackgroundMusic::ChooseNextTrack() {
  if (!FTrackBag) FTrackBag.emplace();
  std::vector<int32_t>& bag = *FTrackBag;
  if (bag.empty()) {
    const int32_t count = environment_.header ? environment_.header->SoundCount() : 0;
    for (int32_t track = 0; track < count; ++track) bag.push_back(track);
  }
  if (bag.empty()) return -1;
  if (environment_.header->FirstSoundOnly() == 1) return 0;

  const int32_t size = static_cast<int32_t>(bag.size());
  int32_t i = random_->Random(size);
  // A new cycle must not open with the track that closed the last one.
  while (size > 1 && bag[i] == FCurrentTrack) i = random_->Random(size);
  const int32_t track = bag[i];
  bag.erase(bag.begin() + i);
  return track;
}

void BackgroundMusic::PrepareTrack(int32_t t) {
  if (t < 0 || t == FCurrentTrack) return;
  // The track is current even when its file cannot be written, so that a failed
  // first track leaves no sound file to play.
  FCurrentTrack = t;
  FSoundFile = environment_.extractSoundTrack(t);
}

bool BackgroundMusic::PrepareTrackOrEnd(int32_t t) {
  try {
    PrepareTrack(t);
    return true;
  } catch (const std::exception&) {
    // The package was busy or the sound file could not be made: the show goes
    // on without music rather than with an error over it.
    ended_ = true;
    return false;
  }
}

void BackgroundMusic::PrepareFirstTrack() {
  if (ended_) return;
  PrepareTrackOrEnd(ChooseNextTrack());
}

bool BackgroundMusic::MayPlay(Gate gate) {
  if (ended_) return false;
  const PackageHeader* header = environment_.header;
  if (!header || header->SoundOff() != 0) return false;
  if (gate == Gate::Continue && header->SoundContinue() == 0) return false;
  if (!environment_.waveOutDeviceCount || environment_.waveOutDeviceCount() == 0) return false;
  return !FSoundFile.empty() && environment_.fileExists && environment_.fileExists(FSoundFile);
}

void BackgroundMusic::PlayCurrentFile(bool restart) {
  try {
    if (IsMp3FileName(FSoundFile)) {
      if (mp3PlayerDestroyed_ || !environment_.mp3Player) return;
      Mp3Player& player = *environment_.mp3Player;
      if (restart) player.SetFileName("");
      player.SetFileName(FSoundFile);
      player.Play();
    } else {
      if (!environment_.mediaPlayer) return;
      MediaPlayer& player = *environment_.mediaPlayer;
      if (restart) player.SetFileName("");
      player.SetFileName(FSoundFile);
      player.Open();
      player.Play();
    }
  } catch (const std::exception&) {
    // MCI refused the file: no end report will come, so the music is over.
    ended_ = true;
  }
}

void BackgroundMusic::Start() {
  if (!MayPlay(Gate::Start)) return;
  PlayCurrentFile(false);
}

void BackgroundMusic::ReleaseCurrentFile() {
  if (FSoundFile.empty()) return;
  try {
    if (IsMp3FileName(FSoundFile)) {
      if (!mp3PlayerDestroyed_ && environment_.mp3Player) environment_.mp3Player->SetFileName("");
    } else if (environment_.mediaPlayer) {
      environment_.mediaPlayer->Close();
    }
  } catch (const std::exception&) {
    // Letting go cannot fail in a way that matters here: if the file is still
    // held, writing the next track fails and ends the music.
  }
}

void BackgroundMusic::PlayNextTrack() {
  if (ended_) return;
  const int32_t next = ChooseNextTrack();
  // The track that has just ended may share its sound file with the next one,
  // and its player still holds that file.
  if (next >= 0 && next != FCurrentTrack) ReleaseCurrentFile();
  // The next track is written even when it is not going to play.
  if (!PrepareTrackOrEnd(next)) return;
  if (!MayPlay(Gate::Continue)) return;
  PlayCurrentFile(true);
}

void BackgroundMusic::MP3PlayerEndPlay(int32_t reason) {
  if (reason == kMp3EndedNaturally) PlayNextTrack();
}

void BackgroundMusic::SaverMediaPlayerNotify(MciNotifyValue notifyValue, MciMode mode) {
  if (notifyValue == MciNotifyValue::Successful && mode == MciMode::Stopped) PlayNextTrack();
}

void BackgroundMusic::Stop() {
  // Whatever still reports an end after this finds the music over: the show is
  // closing, and the MP3 player is gone.
  ended_ = true;
  if (IsMp3FileName(FSoundFile) && !mp3PlayerDestroyed_ && environment_.mp3Player) {
    environment_.mp3Player->Destroy();
    mp3PlayerDestroyed_ = true;
  }
}

}  // namespace pavonix
