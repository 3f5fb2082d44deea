#include "engine/package/jpeg_session.h"

namespace pavonix {
namespace {

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

void DiscardMessage(j_common_ptr) {}

// Blocks of 8 x 8 samples over all components: each one is coded at least once.
uint64_t CodedBlocks(const jpeg_decompress_struct& c) {
  uint64_t blocks = 0;
  for (int i = 0; i < c.num_components; ++i) {
    blocks += uint64_t{c.comp_info[i].width_in_blocks} * c.comp_info[i].height_in_blocks;
  }
  return blocks;
}

// The fewest bytes after the first scan's header that can hold a whole picture.
// The first scan that codes a block spends at least one Huffman code on it, and a
// Huffman code has at least one bit.  An arithmetic coder can spend far less on a
// decision it has learnt to expect: at best (the estimate Qe = 1 against an
// interval of at least 0x8000) one output bit per 32768 decisions, so there the
// bound is one byte per 2^18 blocks, which only stops the absurd.
uint64_t LeastEntropyBytes(const jpeg_decompress_struct& c) {
  const uint64_t blocks = CodedBlocks(c);
  return c.arith_code ? blocks >> 18 : blocks / 8;
}

}  // namespace

jpeg_error_mgr* UseJpegErrorManager(JpegErrorManager& manager) {
  jpeg_error_mgr* error = jpeg_std_error(&manager.pub);
  error->error_exit = ErrorExit;
  error->output_message = DiscardMessage;
  return error;
}

std::string JpegDimensions(const jpeg_decompress_struct& c) {
  return std::to_string(c.image_width) + " x " + std::to_string(c.image_height) + " pixels";
}

void RefuseOversizedJpeg(const jpeg_decompress_struct& c, size_t size, const JpegLimits& limits) {
  const uint64_t pixels = uint64_t{c.image_width} * c.image_height;
  if (pixels > limits.maxPixels) throw EJPEG(JERR_IMAGE_TOO_BIG, "JPEG image too large: " + JpegDimensions(c));
  // A cut photo keeps far more than this bound and still shows what it holds.
  const uint64_t entropyBytes = c.src->bytes_in_buffer;
  if (entropyBytes < LeastEntropyBytes(c)) {
    throw EJPEG(JERR_INPUT_EOF, "JPEG image too large for its data: " + JpegDimensions(c) + " in " +
                                    std::to_string(size) + " bytes");
  }
}

}  // namespace pavonix
