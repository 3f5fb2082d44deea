#include "maker/music_preview_win32.h"

#include "authoring/pack.h"

namespace pavonix::maker {

void MusicPreview::Play(const std::string& path) {
  Stop();
  track_ = path;
  if (authoring::SoundKindOf(path) == 0) {
    mp3_ = std::make_unique<TMP3Player>(window_);
    mp3_->SetFileName(path);
  } else {
    media_ = std::make_unique<TMediaPlayer>(window_);
    media_->SetFileName(path);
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
    if (media_ && media_->TranslateNotify(wParam, lParam, value)) {
      ended = true;
      failed = value == MciNotifyValue::Failure;
      playing_ = false;
    }
    return true;
  }
  return false;
}

}  // namespace pavonix::maker
