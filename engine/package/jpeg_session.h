// What every use of libjpeg here shares: its fatal errors without exceptions
// crossing its C frames, and the session object that holds its state.
//
// libjpeg reports a fatal error by calling error_exit, which must not return.
// We leave through longjmp back into the phase that called libjpeg.  C++
// exceptions must not cross libjpeg's C frames, and a longjmp must not skip a
// destructor, so each phase is a plain function whose locals are all trivial,
// it starts with setjmp(session->error.jump), and the objects that own memory
// live above every jump point, where the exceptions are raised.
#pragma once

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "engine/package/errors.h"
#include "engine/package/jpeg_decoder.h"

namespace pavonix {

struct JpegErrorManager {
  jpeg_error_mgr pub;  // first: libjpeg sees only this part
  std::jmp_buf jump;
};

// Makes manager the error handler that libjpeg objects point to: a fatal error
// jumps to manager.jump, and the text of warnings (which libjpeg still counts)
// is dropped instead of going to stderr.
jpeg_error_mgr* UseJpegErrorManager(JpegErrorManager& manager);

// "W x H pixels", the size the header declares.
std::string JpegDimensions(const jpeg_decompress_struct& c);

// Called right after jpeg_read_header, before anything of the picture's size is
// allocated: raises EJPEG when the header declares more pixels than limits
// allow, or far more than the data after it can describe.  libjpeg fills what
// the data lacks with grey and only warns, so a file of a few bytes could
// otherwise make us allocate a huge picture (and, progressive, zero its whole
// coefficient store first).  size is the whole file's, for the message.
void RefuseOversizedJpeg(const jpeg_decompress_struct& c, size_t size, const JpegLimits& limits);

// A zeroed, trivially destructible session object on the heap; "JPEG error #"
// with libjpeg's out-of-memory code when it cannot be had.
template <class Session>
std::unique_ptr<Session> NewJpegSession() {
  try {
    return std::make_unique<Session>();
  } catch (const std::bad_alloc&) {
    throw EJPEG(JERR_OUT_OF_MEMORY);
  }
}

}  // namespace pavonix
