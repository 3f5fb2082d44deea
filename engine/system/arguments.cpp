#include "engine/system/arguments.h"

namespace pavonix {
namespace {

bool IsBlank(char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; }

// Reads one argument starting at pos; returns the position after it.
size_t NextArgument(std::string_view line, size_t pos, std::string& argument) {
  argument.clear();
  for (;;) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    // An empty pair of quotes in front of an argument is skipped.
    if (pos + 1 < line.size() && line[pos] == '"' && line[pos + 1] == '"') {
      pos += 2;
      continue;
    }
    break;
  }
  while (pos < line.size() && line[pos] != '\0' && !IsBlank(line[pos])) {
    if (line[pos] == '"') {
      ++pos;
      while (pos < line.size() && line[pos] != '\0' && line[pos] != '"') argument += line[pos++];
      if (pos < line.size() && line[pos] == '"') ++pos;
    } else {
      argument += line[pos++];
    }
  }
  return pos;
}

}  // namespace

std::string ArgumentText(std::string_view commandLine) {
  std::string program;
  size_t pos = NextArgument(commandLine, 0, program);
  while (pos < commandLine.size() && IsBlank(commandLine[pos])) ++pos;
  return std::string(commandLine.substr(pos));
}

std::string ElevatedRestartParameters(std::string_view commandLine) {
  // The arguments as this instance read them, quoted anew.  The text as given
  // may end inside an open quote, as in  x.scr /u "abc  where the marker would
  // become part of the last argument, and the new instance, not knowing itself
  // restarted, would start yet another.  Arguments read from a line are not
  // empty and hold no quote, so each comes back as it is.
  std::vector<std::string> arguments = SplitCommandLine(commandLine);
  arguments.erase(arguments.begin());
  arguments.push_back(kElevatedRestartSwitch);
  return JoinArguments(arguments);
}

std::string QuoteArgument(const std::string& argument) {
  bool blank = argument.empty();
  for (const char c : argument) blank = blank || IsBlank(c);
  return blank ? "\"" + argument + "\"" : argument;
}

std::string JoinArguments(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += QuoteArgument(argument);
  }
  return line;
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> result;
  std::string argument;
  size_t pos = NextArgument(commandLine, 0, argument);
  result.push_back(argument);  // the program name, empty or not
  for (;;) {
    pos = NextArgument(commandLine, pos, argument);
    if (argument.empty()) break;
    result.push_back(argument);
  }
  return result;
}

}  // namespace pavonix
