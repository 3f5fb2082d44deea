// What the full-screen show asks of its background music.
//
// The show window calls these at three points of its life and knows nothing else
// about the music: which track plays, which player plays it and when the next one
// starts are the music's own business (see music.h).  None of them throws: a
// track that cannot be written or played leaves the show running in silence.
#pragma once

namespace pavonix {

class ShowMusic {
 public:
  virtual ~ShowMusic() = default;
  // While the window is created, when the package has tracks: chooses the first
  // track and writes its sound file, whatever the sound settings say.  The
  // window pauses for a second itself afterwards.
  virtual void PrepareFirstTrack() = 0;
  // When the window is first shown: plays the prepared track if there is a wave
  // device, sound is on and the sound file is there.
  virtual void Start() = 0;
  // When the show ends: silences an mp3 track at once; a track on the media
  // player plays on until the window goes.
  virtual void Stop() = 0;
};

}  // namespace pavonix
