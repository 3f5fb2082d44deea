#include "tools/common/cli.h"

#include <cstdio>
#include <new>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "engine/package/errors.h"
#include "engine/version.h"
#include "tools/common/program_text.h"

#ifdef _WIN32
// The Windows command interpreter hands "*.jpg" on as it is: like the tools of
// other systems, ours expand wildcards in file arguments themselves, through the
// C runtime's startup.
extern "C" {
int _dowildcard = -1;
}
#endif

namespace pavonix::cli {

int Run(std::string_view tool, int argc, char** argv, const std::function<int(std::vector<std::string>&)>& body) {
#ifdef _WIN32
  // The same bytes on every system: no CR before each LF.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  // Names in any language: UTF-8 inside, on every system (paths/utf8_names.h).
  const Utf8Console console;
  std::vector<std::string> args = ArgumentsInUtf8(argc, argv);
  const std::string name(tool);
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("%s %s\n", name.c_str(), PAVONIX_VERSION);
    return kExitOk;
  }
  try {
    return body(args);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", name.c_str(), e.what(), name.c_str());
    return kExitUsage;
  } catch (const ToolError& e) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
  } catch (const EPavonixError& e) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", name.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
  }
  return kExitBadFile;
}

int64_t ParseInteger(std::string_view option, std::string_view text, int64_t min, int64_t max) {
  const std::string what(option);
  if (text.empty()) throw UsageError(what + " needs a number");
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') throw UsageError(what + ": '" + std::string(text) + "' is not a whole number");
    value = value * 10 + (c - '0');
    if (value > max) break;
  }
  if (value < min || value > max) {
    throw UsageError(what + " must be between " + std::to_string(min) + " and " + std::to_string(max));
  }
  return value;
}

std::string OptionValue(const std::vector<std::string>& args, size_t& i) {
  if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
  return args[++i];
}

bool StdoutIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stdout)) != 0;
#else
  return isatty(fileno(stdout)) != 0;
#endif
}

}  // namespace pavonix::cli
