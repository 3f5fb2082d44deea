#include "engine/package/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include <jpeglib.h>
#include <jerror.h>

#include "engine/package/errors.h"
#include "engine/package/jpeg_session.h"

namespace pavonix {
namespace {

// The question of the innermost JpegCancelScope of this thread, if any.
thread_local const std::function<bool()>* currentCancel = nullptr;

// Everything libjpeg touches, trivially destructible and zeroed at the start.
struct Session {
  jpeg_decompress_struct cinfo;
  JpegErrorManager error;
  jpeg_progress_mgr progress;
  const std::function<bool()>* cancel;
  int maxScans;
  bool created;
  bool tooManyScans;
  bool cancelled;
  bool hitEnd;     // the data ran out (libjpeg then makes up an end marker)
  bool hitMarker;  // a scan needed data where a marker stood
  bool multiScan;
};

// Called from inside libjpeg too, where no exception may pass: a question that
// fails counts as a request to stop.
bool CancelRequested(const Session& s) {
  if (s.cancel == nullptr) return false;
  try {
    return (*s.cancel)();
  } catch (...) {
    return true;
  }
}

// libjpeg calls this before absorbing each piece of input while it reads a
// multi-scan picture, and for every row it hands out, so a file with endless
// scans is stopped early, and a decode whose result nobody wants any more ends
// within a row.
void Monitor(j_common_ptr common) {
  auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
  auto* session = static_cast<Session*>(cinfo->client_data);
  if (CancelRequested(*session)) {
    session->cancelled = true;
    std::longjmp(session->error.jump, 1);
  }
  if (cinfo->input_scan_number > session->maxScans) {
    session->tooManyScans = true;
    std::longjmp(session->error.jump, 1);
  }
}

// libjpeg's warnings, counted as its own handler counts them; the two that
// tell of data that ended early are noted.
void NoteMessage(j_common_ptr common, int level) {
  if (level >= 0) return;
  ++common->err->num_warnings;
  auto* session = static_cast<Session*>(common->client_data);
  if (session == nullptr) return;
  if (common->err->msg_code == JWRN_JPEG_EOF) session->hitEnd = true;
  if (common->err->msg_code == JWRN_HIT_MARKER) session->hitMarker = true;
}

bool ReadHeader(Session* s, const uint8_t* data, size_t size, long maxMemory, int denominator) {
  if (setjmp(s->error.jump)) return false;
  jpeg_create_decompress(&s->cinfo);
  s->created = true;
  s->cinfo.client_data = s;
  s->cinfo.mem->max_memory_to_use = maxMemory;
  s->progress.progress_monitor = Monitor;
  s->cinfo.progress = &s->progress;
  jpeg_mem_src(&s->cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&s->cinfo, TRUE);
  // CMYK and YCCK come out as CMYK and are turned into BGR here; libjpeg
  // converts every other colour space it knows straight into our pixel order,
  // and refuses the ones it does not know.
  const J_COLOR_SPACE in = s->cinfo.jpeg_color_space;
  s->cinfo.out_color_space = (in == JCS_CMYK || in == JCS_YCCK) ? JCS_CMYK : JCS_EXT_BGR;
  s->multiScan = jpeg_has_multiple_scans(&s->cinfo);
  s->cinfo.scale_num = 1;
  s->cinfo.scale_denom = static_cast<unsigned>(denominator);
  jpeg_calc_output_dimensions(&s->cinfo);
  return true;
}

bool Start(Session* s) {
  if (setjmp(s->error.jump)) return false;
  jpeg_start_decompress(&s->cinfo);
  return true;
}

inline uint8_t Product255(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// Adobe writes CMYK inverted (255 means no ink), and its files say so with
// their APP14 marker; other writers store the ink itself.
void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, unsigned width, bool inverted) {
  for (unsigned x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    bgr[0] = Product255(y, k);
    bgr[1] = Product255(m, k);
    bgr[2] = Product255(c, k);
  }
}

bool ReadRows(Session* s, uint8_t* pixels, size_t stride) {
  if (setjmp(s->error.jump)) return false;
  j_decompress_ptr c = &s->cinfo;
  if (c->out_color_space == JCS_CMYK) {
    JSAMPARRAY row = (*c->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(c), JPOOL_IMAGE,
                                              c->output_width * 4, 1);
    while (c->output_scanline < c->output_height) {
      uint8_t* target = pixels + stride * c->output_scanline;
      if (jpeg_read_scanlines(c, row, 1) != 1) return false;
      CmykToBgr(row[0], target, c->output_width, c->saw_Adobe_marker);
    }
  } else {
    while (c->output_scanline < c->output_height) {
      JSAMPROW target = pixels + stride * c->output_scanline;
      if (jpeg_read_scanlines(c, &target, 1) != 1) return false;
    }
  }
  jpeg_finish_decompress(c);
  return true;
}

std::string Amount(long bytes) {
  if (bytes % (1L << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

[[noreturn]] void RaiseFailure(const Session& s, const JpegLimits& limits) {
  // The caller stopped caring: nothing is wrong with the picture.
  if (s.cancelled) throw EAbort();
  if (s.tooManyScans) {
    throw EJPEG(JERR_BAD_PROGRESSION, "JPEG image has more than " + std::to_string(limits.maxScans) + " scans");
  }
  const int code = s.error.pub.msg_code;
  // libjpeg asks for backing store only when its whole-image buffers do not fit
  // the memory we allow it.
  if (code == JERR_NO_BACKING_STORE) {
    throw EJPEG(code, "JPEG image too large to decode: " + JpegDimensions(s.cinfo) + " need more than " +
                          Amount(limits.maxDecoderMemory));
  }
  throw EJPEG(code);
}

}  // namespace

JpegCancelScope::JpegCancelScope(std::function<bool()> cancelled)
    : cancelled_(std::move(cancelled)), outer_(currentCancel) {
  currentCancel = &cancelled_;
}

JpegCancelScope::~JpegCancelScope() { currentCancel = outer_; }

namespace {

void Decode(const uint8_t* data, size_t size, int denominator, Bitmap& bitmap, JpegDecodeNotes* notes,
            const JpegLimits& limits) {
  const std::unique_ptr<Session> session = NewJpegSession<Session>();
  Session* s = session.get();
  s->cinfo.err = UseJpegErrorManager(s->error);
  s->error.pub.emit_message = NoteMessage;
  s->maxScans = limits.maxScans;
  s->cancel = currentCancel;
  struct Destroy {
    Session* s;
    ~Destroy() {
      if (s->created) jpeg_destroy_decompress(&s->cinfo);
    }
  } destroy{s};

  // A payload larger than libjpeg's length type cannot be a picture we could hold.
  if (size > 0x7FFFFFFF) throw EJPEG(JERR_INPUT_EOF);
  if (!ReadHeader(s, data, size, limits.maxDecoderMemory, denominator)) RaiseFailure(*s, limits);

  const jpeg_decompress_struct& c = s->cinfo;
  RefuseOversizedJpeg(c, size, limits);
  if (CancelRequested(*s)) throw EAbort();

  // A bitmap that holds no picture takes the new one straight in, reusing its
  // memory (first touching fresh pages costs more than decoding a screen-sized
  // picture), and is left empty again when the decode fails.  A bitmap that holds
  // a picture keeps it on failure, so the new one is decoded beside it.
  const bool direct = bitmap.IsEmpty();
  Bitmap fresh;
  Bitmap& decoded = direct ? bitmap : fresh;
  struct EmptyUnlessDone {
    Bitmap& b;
    bool done = false;
    ~EmptyUnlessDone() {
      if (!done) b.SetSize(0, 0);
    }
  } guard{decoded};
  try {
    decoded.SetSize(static_cast<int32_t>(c.output_width), static_cast<int32_t>(c.output_height));
  } catch (const std::bad_alloc&) {
    throw EJPEG(JERR_OUT_OF_MEMORY, "Not enough memory for a JPEG image of " + JpegDimensions(c));
  }

  if (!Start(s)) RaiseFailure(*s, limits);
  if (!ReadRows(s, decoded.Data(), decoded.Stride())) RaiseFailure(*s, limits);
  guard.done = true;
  if (notes != nullptr) {
    notes->width = static_cast<int32_t>(c.image_width);
    notes->height = static_cast<int32_t>(c.image_height);
    // A scan that wanted more data shows grey where it lacked it.  A picture of
    // one scan that lacks only its end marker has all its data; one of several
    // scans whose data ran out may lack whole scans.
    notes->endedEarly = s->hitMarker || (s->hitEnd && s->multiScan);
  }
  if (!direct) bitmap = std::move(fresh);
}

}  // namespace

void DecodeJpeg(const uint8_t* data, size_t size, Bitmap& bitmap, const JpegLimits& limits) {
  Decode(data, size, 1, bitmap, nullptr, limits);
}

void DecodeJpegScaled(const uint8_t* data, size_t size, int denominator, Bitmap& bitmap, JpegDecodeNotes* notes,
                      const JpegLimits& limits) {
  if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8) denominator = 1;
  Decode(data, size, denominator, bitmap, notes, limits);
}

}  // namespace pavonix
