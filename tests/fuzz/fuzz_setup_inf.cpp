// The input is an installer's setup.inf.  Its first line is read the way the
// installer reads it (a chunk at a time, from a file) and the screensaver name,
// its trims, its short name and the verdict on it are derived.  Whatever the
// bytes, the reading must agree with the whole text's first line, the short
// name must be an 8.3 stem without blanks, and a name that passes the check
// must stay a plain file name: nothing that leads out of the system folder or
// up to the Uninstall key itself, and the engine installed under it must find
// its package and its uninstall entry by that name again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/package/memory_file_access.h"
#include "engine/uninstall/uninstall.h"
#include "installer/setup_info.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool HasCharOf(std::string_view text, std::string_view chars, const pavonix::LeadBytes& lead) {
  return pavonix::FindFirstCharOf(text, chars, lead) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pavonix;
  const std::string text(reinterpret_cast<const char*>(data), size);
  MemoryFileAccess files;
  files.SetFile("setup.inf", std::vector<uint8_t>(data, data + size));
  const std::string line = ReadFirstLine(*files.OpenRead("setup.inf", FileShare::Read));
  Check(line == FirstLine(text));
  Check(line.find_first_of("\r\n") == std::string::npos);

  const std::string name = ScreensaverNameFromLine(line);
  Check(name.size() == (line.size() > 4 ? line.size() - 4 : 0));
  Check(line.starts_with(name));

  const std::string trimmed = TrimName(name);
  const std::string rightTrimmed = TrimRightName(name);
  Check(name.starts_with(rightTrimmed));
  Check(rightTrimmed.ends_with(trimmed));
  Check(trimmed.empty() || (!IsBlankOrControl(trimmed.front()) && !IsBlankOrControl(trimmed.back())));

  // The short name: the characters above code 32, cut to six and "~1" only
  // when the whole name is longer than eight.
  std::string kept;
  for (const char c : name) {
    if (!IsBlankOrControl(c)) kept += c;
  }
  const std::string shortName = MakeShortName(name);
  Check(shortName == (name.size() > 8 && kept.size() >= 6 ? kept.substr(0, 6) + "~1" : kept));
  Check(shortName.size() <= 8);
  Check(ShortScreensaverFileName(name) == shortName + ".scr");

  for (const LeadBytes& lead : {LeadBytes(), LeadBytes::CodePage932()}) {
    if (CheckScreensaverName(name, lead) != NameProblem::None) continue;
    Check(!trimmed.empty());
    Check(name.find('\0') == std::string::npos);
    Check(!HasCharOf(trimmed, "\\/:*?\"<>|", lead));
    const std::string folder = "C:\\WINDOWS\\SYSTEM\\";
    const std::string engine = folder + trimmed + ".scr";
    Check(FolderPart(engine, lead) == folder);
    Check(PackageStem(engine, lead) == folder + trimmed);
    Check(EngineBaseName(engine, lead) == trimmed);
  }

  const std::string shown = WithEditLineEnds(text);
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == '\r') Check(i + 1 < shown.size() && shown[i + 1] == '\n');
    if (shown[i] == '\n') Check(i > 0 && shown[i - 1] == '\r');
  }
  return 0;
}
