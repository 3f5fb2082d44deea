// The self-delete batch: how both programs remove a program file once it has
// ended.  A running program cannot delete its own file, so just before it ends
// it writes a small batch file beside the target and starts it hidden at idle
// priority; the batch retries the deletion until the program has let go of its
// file, then deletes itself.
#pragma once

#include <string>

namespace pavonix {

// The batch's text for target and its own path, in the system's ANSI code page,
// every line ended by CR LF.
std::string DeleteBatchText(const std::string& target, const std::string& batchPath);

// Windows build only.  Writes the batch for target at batchPath (replacing a
// file of that name) and starts it hidden at idle priority without waiting for
// it.  A batch that cannot be written raises an error with the system's
// input/output message; a batch that cannot be started is not reported.
void StartDeleteBatch(const std::string& target, const std::string& batchPath);

}  // namespace pavonix
