#include "maker/music_preview_win32.h"

#include <stdexcept>

#include "authoring/file_work.h"
#include "authoring/pack.h"
#include "paths/utf8_names.h"

namespace pavonix::maker {

std::string MusicPreview::PlayableName(const std::string& path) {
  if (auto readable = ForAnsiPrograms(path)) return *readable;
  copy_ = work_.NewFolder("track");
  if (!copy_.empty()) {
    const size_t dot = path.find_last_of('.');
    const std::string copy =
        authoring::InFolder(copy_, "track" + (dot == std::string::npos ? std::string() : path.substr(dot)));
    if (CopyFileW(WideFromUtf8(path).c_str(), WideFromUtf8(copy).c_str(), FALSE)) {
      if (auto readable = ForAnsiPrograms(copy)) return *readable;
    }
  }
  throw std::runtime_error("its name holds letters that this PC's code page lacks");
}

void MusicPreview::Play(const std::string& path) {
  Stop();
  track_ = path;
  const std::string playable = PlayableName(path);
  if (authoring::SoundKindOf(path) == 0) {
    mp3_ = std::make_unique<TMP3Player>(window_);
    mp3_->SetFileName(playable);
  } else {
    media_ = std::make_unique<TMediaPlayer>(window_);
    media_->SetFileName(playable);
    media_->Open();
    media_->Play();
  }
  playing_ = true;
}

void MusicPreview::Stop() {
  if (mp3_) mp3_->Destroy();
  mp3_.reset();
  if (media_) media_->Close();
  media_.reset();
  playing_ = false;
  if (!copy_.empty()) {
    RemoveTree(copy_);
    copy_.clear();
  }
}

bool MusicPreview::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& ended, bool& failed) {
  ended = failed = false;
  if (message == TMP3Player::EndMessage()) {
    int32_t reason = 0;
    if (mp3_ && mp3_->TakeEndReport(wParam, lParam, reason)) {
      ended = true;
      failed = reason == kMp3PlaybackFailed;
      playing_ = false;
    }
    return true;
  }
  if (message == MM_MCINOTIFY) {
    MciNotifyValue value{};
    // Only the end of the track counts, as in the show.  A track stopped (by
    // Stop or by another Play) reports ABORTED, and one played over SUPERSEDED;
    // the report comes after the next track has opened, maybe on a device of the
    // same number, and must not end that track.
    if (media_ && media_->TranslateNotify(wParam, lParam, value) &&
        (value == MciNotifyValue::Successful || value == MciNotifyValue::Failure)) {
      ended = true;
      failed = value == MciNotifyValue::Failure;
      playing_ = false;
    }
    return true;
  }
  return false;
}

}  // namespace pavonix::maker
