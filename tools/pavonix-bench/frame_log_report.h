// pavonix-bench --frame-log: the summary of a frame log, as text or JSON.
#pragma once

#include <cstdint>
#include <string>

namespace pavonix::bench {

// Reads the log at path and prints its summary; refreshHz 0 judges by the
// refresh interval each show recorded.  Throws cli::ToolError when the file
// cannot be read or holds no show.
void ReportFrameLog(const std::string& path, int32_t refreshHz, bool json);

}  // namespace pavonix::bench
