// WebP behind the decoder interface, through libwebp: lossy and lossless
// pictures, and of an animation its first frame as shown (put on its canvas);
// the Exif data and the colour profile from their chunks (EXIF, ICCP).
#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>

#include "pictures/picture_formats.h"

namespace pavonix::pictures::formats {
namespace {

constexpr const char* kAnimatedNote = "animated WebP: the first frame is used";

// Owns the demuxer, so it is deleted when the constructor leaves its scope, including when a later
// step throws.
struct Demuxer {
  WebPDemuxer* p = nullptr;
  ~Demuxer() { WebPDemuxDelete(p); }
};

// Returns a copy of the first chunk with this fourcc, or an empty vector when there is none. The
// bytes are copied so that they stay valid after the iterator is released and the demuxer is
// deleted.
std::vector<uint8_t> Chunk(WebPDemuxer* demux, const char* fourcc) {
  WebPChunkIterator it;
  std::vector<uint8_t> bytes;
  // Chunks are counted from 1, so 1 asks for the first one.
  if (WebPDemuxGetChunk(demux, fourcc, 1, &it)) {
    bytes.assign(it.chunk.bytes, it.chunk.bytes + it.chunk.size);
    WebPDemuxReleaseChunkIterator(&it);
  }
  return bytes;
}

class WebpPicture : public PictureDecoder {
 public:
  WebpPicture(const uint8_t* data, size_t size, const std::string& name) : data_(data), size_(size), name_(name) {
    info_.format = PictureFormat::Webp;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) {
      throw PictureError(name, "not a readable WebP picture (broken header)");
    }
    // These two flags choose which decoding path Decode takes.
    alpha_ = features.has_alpha;
    animated_ = features.has_animation;
    info_.size = {features.width, features.height};
    const WebPData whole{data, size};
    Demuxer demux{WebPDemux(&whole)};
    if (demux.p == nullptr) throw PictureError(name, "broken WebP picture (its parts do not add up)");
    // The format flags say whether EXIF and ICCP chunks are present; without the EXIF flag,
    // info_.exif keeps its default before the orientation is read.
    const uint32_t flags = WebPDemuxGetI(demux.p, WEBP_FF_FORMAT_FLAGS);
    if (flags & EXIF_FLAG) {
      const std::vector<uint8_t> exif = Chunk(demux.p, "EXIF");
      info_.exif = ExifTiffBlock(exif.data(), exif.size());
    }
    if (flags & ICCP_FLAG) info_.colour.icc = Chunk(demux.p, "ICCP");
    info_.orientation = OrientationOfExif(info_.exif);
    // The note is added only when there is more than one frame, because an animation with a single
    // frame is shown in full.
    if (animated_ && WebPDemuxGetI(demux.p, WEBP_FF_FRAME_COUNT) > 1) info_.notes.push_back(kAnimatedNote);
  }

  void Decode(Bitmap& bitmap) override {
    if (animated_) return DecodeFirstFrame(bitmap);
    // Computed in size_t so the product cannot overflow int: 50000 by 50000 gives 2.5e9 pixels,
    // which is more than a 32-bit int holds.
    const size_t pixels = static_cast<size_t>(info_.size.width) * static_cast<size_t>(info_.size.height);
    bitmap.SetSize(info_.size.width, info_.size.height);
    if (!alpha_) {
      // Without alpha, the picture is decoded straight into the bitmap's memory using the bitmap's
      // own stride, with no buffer in between.
      if (!WebPDecodeBGRInto(data_, size_, bitmap.Data(), bitmap.ByteSize(), static_cast<int>(bitmap.Stride()))) {
        throw PictureError(name_, "broken WebP picture (its data cannot be decoded)");
      }
      return;
    }
    // With alpha, the picture is decoded into a tightly packed BGRA buffer and each row is passed
    // to PutOnBlack; for a width of 100, the stride is 400 and row y starts at byte y*400.
    std::unique_ptr<uint8_t[]> bgra(new uint8_t[pixels * 4]);
    const int stride = info_.size.width * 4;
    if (!WebPDecodeBGRAInto(data_, size_, bgra.get(), pixels * 4, stride)) {
      throw PictureError(name_, "broken WebP picture (its data cannot be decoded)");
    }
    for (int32_t y = 0; y < info_.size.height; ++y) {
      PutOnBlack(bitmap.Row(y), bgra.get() + static_cast<size_t>(y) * stride, static_cast<size_t>(info_.size.width));
    }
  }

 private:
  // The canvas belongs to the animation decoder and is freed when the decoder is deleted at the
  // end of this scope, so every row is copied out before then.
  void DecodeFirstFrame(Bitmap& bitmap) {
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData whole{data_, size_};
    struct Decoder {
      WebPAnimDecoder* p;
      ~Decoder() { WebPAnimDecoderDelete(p); }
    } decoder{WebPAnimDecoderNew(&whole, &options)};
    WebPAnimInfo anim;
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    // The canvas must match the header size, because the bitmap is sized from info_.size while the
    // rows are read using the canvas width.
    if (decoder.p == nullptr || !WebPAnimDecoderGetInfo(decoder.p, &anim) ||
        anim.canvas_width != static_cast<uint32_t>(info_.size.width) ||
        anim.canvas_height != static_cast<uint32_t>(info_.size.height) ||
        !WebPAnimDecoderGetNext(decoder.p, &canvas, &timestamp)) {
      throw PictureError(name_, "broken WebP animation (its first frame cannot be decoded)");
    }
    bitmap.SetSize(info_.size.width, info_.size.height);
    // Four bytes per pixel, because MODE_BGRA was requested: a 640-wide canvas has a stride of
    // 2560.
    const size_t stride = size_t{anim.canvas_width} * 4;
    for (int32_t y = 0; y < info_.size.height; ++y) {
      PutOnBlack(bitmap.Row(y), canvas + static_cast<size_t>(y) * stride, anim.canvas_width);
    }
  }

  // Not owned: Decode reads this data again, so it must outlive the decoder.
  const uint8_t* data_;
  size_t size_;
  std::string name_;
  bool alpha_ = false;
  bool animated_ = false;
};

}  // namespace

std::unique_ptr<PictureDecoder> OpenWebp(const uint8_t* data, size_t size, const std::string& name) {
  return std::make_unique<WebpPicture>(data, size, name);
}

}  // namespace pavonix::pictures::formats
