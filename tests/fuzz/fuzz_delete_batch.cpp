// The input is a target path, a batch path and an OEM code page: which of the
// upper 128 bytes it lacks, how it spells the others, and whether the file
// system has short names.  Whatever they are, read as the command interpreter
// reads a batch file and a command line:
// - each path in the batch text stands between double quotes, and what stands
//   there after the interpreter's % expansion is the path itself; everything
//   outside the quotes is the batch's fixed text;
// - the OEM text names each path in the OEM page, by its long form where the
//   page spells it and by its short form otherwise, or there is no text;
// - the command line that starts the batch names the batch and nothing else.
// Paths hold only bytes that a Windows file name can: no control characters
// and none of " * ? < > |.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/delete_batch.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string PathFrom(FuzzedDataProvider& provider) {
  std::string path;
  for (const char c : provider.ConsumeRandomLengthString(80)) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 32 && b != 127 && std::string_view("\"*?<>|").find(c) == std::string_view::npos) path += c;
  }
  return path;
}

// A code page of the input's making: ASCII is itself, each upper byte is
// another upper byte or missing.  Short forms, where there are any, keep the
// path's upper bytes when `shortKeepsUpper` (a short name the page still cannot
// spell) and are plain ASCII otherwise.
class FuzzOemPaths final : public pavonix::OemPathSystem {
 public:
  explicit FuzzOemPaths(FuzzedDataProvider& provider) {
    for (int i = 0; i < 128; ++i) {
      const uint8_t b = provider.ConsumeIntegral<uint8_t>();
      spelling_[i] = (b & 3) == 0 ? std::nullopt : std::optional<char>(static_cast<char>(0x80 | (b >> 1)));
    }
    shortNames_ = provider.ConsumeBool();
    shortKeepsUpper_ = provider.ConsumeBool();
  }
  std::optional<std::string> ToOem(const std::string& path) override {
    std::string oem;
    for (const char c : path) {
      const auto b = static_cast<unsigned char>(c);
      if (b < 128) {
        oem += c;
      } else if (spelling_[b - 128]) {
        oem += *spelling_[b - 128];
      } else {
        return std::nullopt;
      }
    }
    return oem;
  }
  std::string ShortPath(const std::string& path) override {
    if (!shortNames_ || path.empty()) return {};
    std::string shortPath = "C:\\PROGRA~1\\";
    for (const char c : path) {
      if (static_cast<unsigned char>(c) >= 128 && shortKeepsUpper_) shortPath += c;
    }
    return shortPath + "SAVER~" + std::to_string(path.size() % 10) + ".SCR";
  }

 private:
  std::array<std::optional<char>, 128> spelling_;
  bool shortNames_ = false;
  bool shortKeepsUpper_ = false;
};

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  lines.reserve(32);
  while (!text.empty()) {
    const size_t end = text.find("\r\n");
    Check(end != std::string_view::npos);  // every line ends with CR LF
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  return lines;
}

// A line of a batch file after the interpreter's % expansion, with no variable
// set: %% is one %, %0 to %9, %* and %~... name the batch's arguments, %name%
// a variable, and a % without its closing one is dropped.
std::string Expand(std::string_view line) {
  std::string out;
  out.reserve(line.size() + 32);
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') {
      out += line[i];
    } else if (i + 1 < line.size() && line[i + 1] == '%') {
      out += '%';
      ++i;
    } else if (i + 1 < line.size() && ((line[i + 1] >= '0' && line[i + 1] <= '9') || line[i + 1] == '*')) {
      ++i;  // an argument: the batch is started without any, and %0 is not the path
      out += "<argument>";
    } else if (i + 1 < line.size() && line[i + 1] == '~') {
      out += "<argument>";
      break;
    } else {
      const size_t close = line.find('%', i + 1);
      if (close == std::string_view::npos) break;
      out += "<variable>";
      i = close;
    }
  }
  return out;
}

// Checks a batch text for target t and batch b against the text for two
// placeholder paths that no real path can hold: each line that names a path must
// read, once expanded, as the placeholder line with the path between the
// quotes; the other lines are the same for every pair of paths.
// The placeholder text is made once: the check runs millions of times.
void CheckBatchText(const std::string& text, const std::string& t, const std::string& b) {
  static const std::string plainText = pavonix::DeleteBatchText("\x01", "\x02");
  static const std::vector<std::string_view> plain = Lines(plainText);
  const std::vector<std::string_view> lines = Lines(text);
  Check(lines.size() == plain.size());
  int named = 0;
  std::string expected;
  for (size_t i = 0; i < lines.size(); ++i) {
    expected.assign(plain[i]);
    bool names = false;
    for (const auto& [placeholder, path] : {std::pair{"\"\x01\"", &t}, std::pair{"\"\x02\"", &b}}) {
      const size_t at = expected.find(placeholder);
      if (at == std::string::npos) continue;
      expected.replace(at + 1, 1, *path);
      names = true;
      ++named;
    }
    if (!names) {
      Check(lines[i] == plain[i]);
    } else {
      // The path holds no quote, so these quotes enclose exactly the path.
      Check(Expand(lines[i]) == expected);
    }
  }
  Check(named == 3);  // del target, if exist target, del batch
}

// The program name that the command interpreter reads from a command line:
// outside double quotes, blanks and its operators end it.
std::string ProgramName(std::string_view line, size_t& end) {
  std::string name;
  bool quoted = false;
  size_t i = 0;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && std::string_view(" \t&|<>^(),;=").find(c) != std::string_view::npos) {
      break;
    } else {
      name += c;
    }
  }
  end = i;
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pavonix;
  FuzzedDataProvider provider(data, size);
  const std::string target = PathFrom(provider);
  const std::string batch = PathFrom(provider);
  FuzzOemPaths oem(provider);

  CheckBatchText(DeleteBatchText(target, batch), target, batch);

  const auto spelt = [&oem](const std::string& path) -> std::optional<std::string> {
    if (auto exact = oem.ToOem(path)) return exact;
    const std::string shortPath = oem.ShortPath(path);
    return shortPath.empty() ? std::nullopt : oem.ToOem(shortPath);
  };
  const std::optional<std::string> t = spelt(target), b = spelt(batch);
  const std::optional<std::string> text = OemDeleteBatchText(target, batch, oem);
  Check(text.has_value() == (t && b));
  if (text) CheckBatchText(*text, *t, *b);

  if (!batch.empty()) {
    const std::string line = BatchCommandLine(batch);
    size_t end = 0;
    Check(ProgramName(line, end) == batch);
    Check(end == line.size());
  }
  return 0;
}
