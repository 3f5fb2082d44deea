#include "pictures/jpeg_lossless.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include <jpeglib.h>
#include <jerror.h>
extern "C" {
#include "transupp.h"
}

#include "engine/package/errors.h"
#include "engine/package/jpeg_decoder.h"
#include "engine/package/jpeg_session.h"
#include "pictures/exif_orientation.h"

namespace pavonix::pictures {
namespace {

// Both libjpeg objects share one error manager, so a failure in either lands in
// the phase that is running.  Trivially destructible, as the phases longjmp.
struct Session {
  jpeg_decompress_struct src;
  jpeg_compress_struct dst;
  JpegErrorManager error;
  jpeg_transform_info transform;
  jvirt_barray_ptr* sourceCoefficients;
  unsigned char* out;
  unsigned long outSize;
  bool sourceCreated;
  bool targetCreated;
};

JXFORM_CODE TransformFor(int orientation) {
  switch (orientation) {
    case 2: return JXFORM_FLIP_H;
    case 3: return JXFORM_ROT_180;
    case 4: return JXFORM_FLIP_V;
    case 5: return JXFORM_TRANSPOSE;
    case 6: return JXFORM_ROT_90;
    case 7: return JXFORM_TRANSVERSE;
    case 8: return JXFORM_ROT_270;
    default: return JXFORM_NONE;
  }
}

// 1: ready, 0: libjpeg failed, -1: the transform would not be perfect.
int Prepare(Session* s, const uint8_t* data, size_t size, int orientation) {
  if (setjmp(s->error.jump)) return 0;
  jpeg_create_decompress(&s->src);
  s->sourceCreated = true;
  jpeg_create_compress(&s->dst);
  s->targetCreated = true;
  s->src.mem->max_memory_to_use = JpegLimits{}.maxDecoderMemory;
  jpeg_mem_src(&s->src, data, static_cast<unsigned long>(size));
  jcopy_markers_setup(&s->src, JCOPYOPT_ALL);
  jpeg_read_header(&s->src, TRUE);
  s->transform.transform = TransformFor(orientation);
  s->transform.perfect = TRUE;
  if (!jtransform_request_workspace(&s->src, &s->transform)) return -1;
  return 1;
}

bool Transform(Session* s) {
  if (setjmp(s->error.jump)) return false;
  s->sourceCoefficients = jpeg_read_coefficients(&s->src);
  jpeg_copy_critical_parameters(&s->src, &s->dst);
  jvirt_barray_ptr* target = jtransform_adjust_parameters(&s->src, &s->dst, s->sourceCoefficients, &s->transform);
  s->dst.optimize_coding = TRUE;
  jpeg_mem_dest(&s->dst, &s->out, &s->outSize);
  jpeg_write_coefficients(&s->dst, target);
  jcopy_markers_execute(&s->src, &s->dst, JCOPYOPT_ALL);
  jtransform_execute_transform(&s->src, &s->dst, s->sourceCoefficients, &s->transform);
  jpeg_finish_compress(&s->dst);
  jpeg_finish_decompress(&s->src);
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> TurnUprightLosslessly(const uint8_t* data, size_t size, int orientation) {
  const std::unique_ptr<Session> session = NewJpegSession<Session>();
  Session* s = session.get();
  s->src.err = UseJpegErrorManager(s->error);
  s->dst.err = &s->error.pub;
  struct Destroy {
    Session* s;
    ~Destroy() {
      if (s->targetCreated) jpeg_destroy_compress(&s->dst);
      if (s->sourceCreated) jpeg_destroy_decompress(&s->src);
      std::free(s->out);
    }
  } destroy{s};

  if (size > 0x7FFFFFFF) throw EJPEG(JERR_INPUT_EOF);
  const int prepared = Prepare(s, data, size, orientation);
  if (prepared == 0) throw EJPEG(s->error.pub.msg_code);
  // The coefficients of the whole picture are read into memory: a header that
  // asks for more than the slides may hold, or more than its data can describe,
  // is refused as the slide decoder refuses it.
  RefuseOversizedJpeg(s->src, size, JpegLimits{});
  if (prepared < 0) return std::nullopt;
  // The saved markers are written out as they are, so the tag is set here.
  for (jpeg_saved_marker_ptr m = s->src.marker_list; m; m = m->next) {
    if (m->marker == JPEG_APP0 + 1 && IsExifPayload(m->data, m->data_length)) {
      MarkExifUpright(m->data, m->data_length);
      break;
    }
  }
  if (!Transform(s)) throw EJPEG(s->error.pub.msg_code);
  try {
    return std::vector<uint8_t>(s->out, s->out + s->outSize);
  } catch (const std::bad_alloc&) {
    throw EJPEG(JERR_OUT_OF_MEMORY);
  }
}

}  // namespace pavonix::pictures
