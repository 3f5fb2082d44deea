#include "engine/package/jpeg_session.h"

namespace pavonix {
namespace {

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

void DiscardMessage(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* UseJpegErrorManager(JpegErrorManager& manager) {
  jpeg_error_mgr* error = jpeg_std_error(&manager.pub);
  error->error_exit = ErrorExit;
  error->output_message = DiscardMessage;
  return error;
}

}  // namespace pavonix
