/*
 * Encodes a bitmap to JPEG in memory through libjpeg. EncodeJpeg sets up a session with the shared
 * error manager and a guard that destroys the compressor and frees libjpeg's output buffer on
 * every exit. It then checks the markers and the picture, and runs Compress behind a setjmp, so
 * that a libjpeg failure returns false rather than unwinding. The grown output buffer is copied
 * into a vector before the guard frees it.
 */
#include "pictures/jpeg_encoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include "engine/package/errors.h"
#include "engine/package/jpeg_session.h"
#include "pictures/exif_orientation.h"

namespace pavonix::pictures {
namespace {

// Left trivially destructible, since a longjmp back into Compress skips destructors. created tells
// the guard whether jpeg_destroy_compress may run.
struct Session {
  jpeg_compress_struct cinfo;
  JpegErrorManager error;
  unsigned char* out;
  unsigned long outSize;
  bool created;
};

bool Compress(Session* s, const Bitmap* picture, int quality, const std::vector<JpegMarker>* markers, bool exif) {
  if (setjmp(s->error.jump)) return false;
  jpeg_create_compress(&s->cinfo);
  s->created = true;
  jpeg_mem_dest(&s->cinfo, &s->out, &s->outSize);
  s->cinfo.image_width = static_cast<JDIMENSION>(picture->Width());
  s->cinfo.image_height = static_cast<JDIMENSION>(picture->Height());
  s->cinfo.input_components = 3;
  // Bitmap rows hold blue, green, red at three bytes a pixel, so libjpeg reads them as they are.
  s->cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&s->cinfo);
  jpeg_set_quality(&s->cinfo, quality, TRUE);
  s->cinfo.optimize_coding = TRUE;
  // Exif files carry no JFIF marker; some readers look for Exif first in the file.
  s->cinfo.write_JFIF_header = exif ? FALSE : TRUE;
  jpeg_start_compress(&s->cinfo, TRUE);
  for (const JpegMarker& m : *markers) {
    jpeg_write_marker(&s->cinfo, m.marker, m.data.data(), static_cast<unsigned>(m.data.size()));
  }
  while (s->cinfo.next_scanline < s->cinfo.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(picture->Row(static_cast<int32_t>(s->cinfo.next_scanline)));
    jpeg_write_scanlines(&s->cinfo, &row, 1);
  }
  jpeg_finish_compress(&s->cinfo);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const Bitmap& picture, int quality, const std::vector<JpegMarker>& markers) {
  const std::unique_ptr<Session> session = NewJpegSession<Session>();
  Session* s = session.get();
  s->cinfo.err = UseJpegErrorManager(s->error);
  struct Destroy {
    Session* s;
    ~Destroy() {
      if (s->created) jpeg_destroy_compress(&s->cinfo);
      std::free(s->out);
    }
  } destroy{s};

  bool exif = false;
  for (const JpegMarker& m : markers) {
    // A segment's two-byte length field counts itself, so 65535 minus 2 is the largest payload it
    // can carry.
    if (m.data.size() > 65533) throw EJPEG(JERR_BAD_LENGTH);
    exif = exif || (m.marker == JPEG_APP0 + 1 && IsExifPayload(m.data.data(), m.data.size()));
  }
  if (picture.IsEmpty()) throw EJPEG(JERR_EMPTY_IMAGE);
  if (!Compress(s, &picture, quality, &markers, exif)) throw EJPEG(s->error.pub.msg_code);
  try {
    return std::vector<uint8_t>(s->out, s->out + s->outSize);
  } catch (const std::bad_alloc&) {
    throw EJPEG(JERR_OUT_OF_MEMORY);
  }
}

}  // namespace pavonix::pictures
