// WAVE files, as the music's sound files hold them: where the samples lie and in
// which format, for a player that streams them to the sound server as they are.
//
// A RIFF WAVE file is a list of chunks; "fmt " describes the samples and "data"
// holds them.  Taken: PCM of 8, 16, 24 and 32 bits and 32-bit floating point,
// also in the extensible format, with 1 to 8 channels.  Compressed formats
// (ADPCM, mu-law and the like) are refused with a reason.  A file cut short plays
// the whole sample frames that are there, as players do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/package/file_access.h"
#include "engine/x11/pcm_output.h"

namespace pavonix::x11 {

struct WavLayout {
  PcmSpec spec;
  int64_t dataOffset = 0;
  // Bytes of whole sample frames from dataOffset that lie inside the file.
  int64_t dataBytes = 0;
};

// Reads the layout of the WAVE file open in file, or nothing with problem set to
// a short reason ("not a RIFF WAVE file", "compressed samples (format 2)", ...).
std::optional<WavLayout> ReadWavLayout(FileHandle& file, std::string& problem);

}  // namespace pavonix::x11
