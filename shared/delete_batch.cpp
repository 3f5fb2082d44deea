#include "shared/delete_batch.h"

#include <string_view>

namespace pavonix {
namespace {

// Both command interpreters read "%" as the start of a variable, also inside
// quotes; "%%" stands for one "%".  Nothing else in a file name is special
// between double quotes.
std::string Quoted(std::string_view path) {
  std::string out = "\"";
  for (const char c : path) {
    out += c;
    if (c == '%') out += '%';
  }
  return out + "\"";
}

}  // namespace

// The batch retries the deletion until the program that holds the target has
// ended.  A target that can never be deleted (read-only, no rights) must not keep
// it spinning until the next restart, so after every hundred failed attempts it
// pauses for about a second, and after twenty pauses it gives up and removes
// itself.  The counters are strings that grow by one letter, compared for
// equality: Windows 9x's COMMAND.COM has no arithmetic and little room for
// variables, and this works there and in cmd.exe alike.  The pause is ping's
// one second between two echo requests, which both systems have; where ping is
// missing the batch still ends after its two thousand attempts.
//
// In the normal case the four lines ":try", del target, if exist target goto
// try, del batch do what they always did: the extra lines only count.
std::string DeleteBatchText(const std::string& target, const std::string& batchPath,
                            const std::vector<std::string>& emptyFolders) {
  const std::string t = Quoted(target);
  const std::string b = Quoted(batchPath);
  std::string text;
  text.reserve(480 + 3 * (t.size() + b.size()));
  const auto line = [&text](std::string_view head, const std::string& path = {}, std::string_view tail = {}) {
    text.append(head).append(path).append(tail).append("\r\n");
  };
  // Quiet, should the batch ever get a window of its own.
  line("@echo off");
  line("set TimeDel1=");
  line("set TimeDel2=");
  line("set TimeDel3=");
  line(":try");
  line("set TimeDel1=%TimeDel1%x");
  line("if not \"%TimeDel1%\"==\"xxxxxxxxxx\" goto attempt");
  line("set TimeDel1=");
  line("set TimeDel2=%TimeDel2%x");
  line("if not \"%TimeDel2%\"==\"xxxxxxxxxx\" goto attempt");
  line("set TimeDel2=");
  line("ping -n 2 127.0.0.1 >nul");
  line("set TimeDel3=%TimeDel3%x");
  line("if \"%TimeDel3%\"==\"xxxxxxxxxxxxxxxxxxxx\" goto done");
  line(":attempt");
  line("del ", t);
  line("if exist ", t, " goto try");
  line(":done");
  std::string removeFolders;
  for (const std::string& folder : emptyFolders) removeFolders += " & rd " + Quoted(folder);
  line("del ", b, removeFolders);
  return text;
}

namespace {

std::optional<std::string> OemPath(const std::string& path, OemPathSystem& system) {
  if (std::optional<std::string> exact = system.ToOem(path)) return exact;
  // A short name is made of characters that the OEM code page has, where the
  // file system makes short names at all.
  const std::string shortPath = system.ShortPath(path);
  if (shortPath.empty()) return std::nullopt;
  return system.ToOem(shortPath);
}

}  // namespace

std::optional<std::string> OemDeleteBatchText(const std::string& target, const std::string& batchPath,
                                              OemPathSystem& system, const std::vector<std::string>& emptyFolders) {
  const std::optional<std::string> t = OemPath(target, system);
  const std::optional<std::string> b = OemPath(batchPath, system);
  if (!t || !b) return std::nullopt;
  std::vector<std::string> folders;
  for (const std::string& folder : emptyFolders) {
    // An outer folder goes only after the inner one: once one is left, so are the rest.
    const std::optional<std::string> f = OemPath(folder, system);
    if (!f) break;
    folders.push_back(*f);
  }
  return DeleteBatchText(*t, *b, folders);
}

std::string BatchCommandLine(const std::string& batchPath) {
  // Windows hands a batch file to the command interpreter with the command line
  // as it stands, and the interpreter reads these characters as the end of the
  // program's name or as operators: unquoted, "C:\R&D\TimeDel.bat" would start
  // "C:\R" and leave the target behind.  The bytes are compared one by one: in a
  // double-byte code page the second byte of a character may equal "^", and
  // quotes that were not needed do no harm.
  return batchPath.find_first_of(" &^(),;=") == std::string::npos ? batchPath : "\"" + batchPath + "\"";
}

}  // namespace pavonix
