// The self-delete batch: how both programs remove a program file once it has
// ended.  A running program cannot delete its own file, so just before it ends
// it writes a small batch file beside the target and starts it hidden at idle
// priority; the batch retries the deletion until the program has let go of its
// file, then deletes itself.  A target that never goes (read-only, no rights)
// makes it give up after about half a minute of retries instead of spinning on.
#pragma once

#include <string>

namespace pavonix {

// The batch's text for target and its own path, with the paths as given (the
// system's ANSI code page), every line ended by CR LF.
std::string DeleteBatchText(const std::string& target, const std::string& batchPath);

// Windows build only.  Writes the batch for target at batchPath (replacing a
// file of that name) and starts it hidden at idle priority without waiting for
// it.  The file is written in the OEM code page, the one the command
// interpreters read.  A batch that cannot be written raises EInOutError
// (shared/in_out_error.h); a batch that cannot be started is not reported.
void StartDeleteBatch(const std::string& target, const std::string& batchPath);

}  // namespace pavonix
