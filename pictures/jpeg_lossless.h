// Turning a JPEG photo upright without decoding it: libjpeg-turbo's lossless
// transforms (transupp) move and rotate the compressed blocks, so no quality is
// lost.  Every marker is kept, and the Exif orientation is set to 1 so that no
// viewer turns the picture a second time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pavonix::pictures {

// The file turned upright by its EXIF orientation (2 to 8).  Nothing when the
// picture's right or bottom edge ends inside a block group (an iMCU) that the
// transform would have to move to the top or left: such blocks cannot be moved
// whole, and dropping them would cut pixels off, so the caller re-encodes
// instead.  Raises EJPEG when libjpeg rejects the file, or when its header
// declares a picture that the slide decoder would refuse for its size.
std::optional<std::vector<uint8_t>> TurnUprightLosslessly(const uint8_t* data, size_t size, int orientation);

}  // namespace pavonix::pictures
