// How a command-line program meets its system's text: its arguments are handed
// on in UTF-8, whatever the language of the names in them, and what it writes in
// UTF-8 shows as written on a console.
#pragma once

#include <string>
#include <vector>

namespace pavonix::cli {

// The arguments after the program's name, in UTF-8.  On Windows they are taken
// afresh from the C runtime in UTF-16 (with the same wildcard expansion as
// argv), since argv holds them in the ANSI code page, where a name in another
// script has lost its letters; elsewhere argv as it is.
std::vector<std::string> ArgumentsInUtf8(int argc, char** argv);

// While it lives, a console window shows the UTF-8 text the program writes:
// on Windows it switches the console's output code page to UTF-8 and back.
// Output to a file or a pipe is bytes either way.
class Utf8Console {
 public:
  Utf8Console();
  ~Utf8Console();
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  unsigned previous_ = 0;
};

}  // namespace pavonix::cli
