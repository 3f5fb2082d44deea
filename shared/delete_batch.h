// The self-delete batch: how both programs remove a program file once it has
// ended.  A running program cannot delete its own file, so just before it ends
// it writes a small batch file beside the target and starts it hidden at idle
// priority; the batch retries the deletion until the program has let go of its
// file, then deletes itself.  A target that never goes (read-only, no rights)
// makes it give up after about half a minute of retries instead of spinning on.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pavonix {

// The batch's text for target and its own path, with the paths as given, every
// line ended by CR LF.  The fixed text is ASCII, the same in every code page.
//
// emptyFolders (cmd.exe only) are removed after the batch has deleted itself,
// in the order given, each only when it is empty by then: the folder a per-user
// install leaves behind.  They go on the batch's last line, after "&": the
// interpreter reads no further line of a batch that has deleted itself.
std::string DeleteBatchText(const std::string& target, const std::string& batchPath,
                            const std::vector<std::string>& emptyFolders = {});

// What writing the batch in the OEM code page asks of the system.  The command
// interpreters read a batch in the OEM code page, while the programs hold their
// paths in the ANSI one.
class OemPathSystem {
 public:
  virtual ~OemPathSystem() = default;
  // An ANSI path in the OEM code page; nothing when one of its characters has no
  // exact counterpart there.  A look-alike letter would name another file and a
  // "?" is a wildcard to del, so no character may be approximated.
  virtual std::optional<std::string> ToOem(const std::string& path) = 0;
  // The path's short (8.3) form, as the system made it; "" when it has none.
  virtual std::string ShortPath(const std::string& path) = 0;
};

// The batch's text in the OEM code page.  A path that the OEM code page cannot
// spell goes in by its short form; when that cannot be spelt either, there is no
// text: no batch names the target safely, and the target is better left behind
// than another file deleted.  A folder that cannot be spelt is left in place.
std::optional<std::string> OemDeleteBatchText(const std::string& target, const std::string& batchPath,
                                              OemPathSystem& system,
                                              const std::vector<std::string>& emptyFolders = {});

// The command line that starts the batch: its path, in double quotes when it
// holds a character that the command interpreter takes for a separator or an
// operator (blank & ^ ( ) , ; =), as it is otherwise.
std::string BatchCommandLine(const std::string& batchPath);

// Windows build only.  Writes the batch for target at batchPath (replacing a
// file of that name) and starts it hidden at idle priority without waiting for
// it.  The file is written in the OEM code page, the one the command
// interpreters read.  A batch that cannot be written raises EInOutError
// (shared/in_out_error.h); one whose paths the OEM code page cannot spell, even
// in their short form, is removed again and not started, and neither that nor a
// batch that cannot be started is reported.  With emptyFolders the batch runs in
// the folder that holds the last of them, so that it holds none of them itself.
void StartDeleteBatch(const std::string& target, const std::string& batchPath,
                      const std::vector<std::string>& emptyFolders = {});

}  // namespace pavonix
