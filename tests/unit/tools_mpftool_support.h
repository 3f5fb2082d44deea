// Running mpftool as the program it is, for the tests of its commands: in a
// fresh folder, with its exit code, output and messages.  Natively only.
#pragma once

#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/unit/test_support.h"

namespace pavonix::test {

struct Result {
  int exit = -1;
  std::string out;
  std::string err;
};

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::filesystem::path& path) {
  const std::vector<uint8_t> b = ReadBytes(path);
  return std::string(b.begin(), b.end());
}

class MpfToolRun : public ::testing::Test {
 protected:
  // Runs mpftool in the test's folder, so that arguments can be plain names.
  // shellWords is added unquoted, for argument lists too long for one command line.
  Result Run(const std::vector<std::string>& args, const std::string& shellWords = "") {
    return RunCommand(MpfToolCommand(args) + " " + shellWords);
  }
  // The command line that runs mpftool with args, quoted for the shell.
  std::string MpfToolCommand(const std::vector<std::string>& args) const {
    std::string command = Quote(PAVONIX_MPFTOOL);
    for (const std::string& a : args) command += " " + Quote(a);
    return command;
  }
  // Any shell command in the test's folder.
  Result RunCommand(const std::string& command) {
    const std::string line = "cd " + Quote(dir_.path().string()) + " && " + command + " >" +
                             Quote((dir_ / ".out").string()) + " 2>" + Quote((dir_ / ".err").string());
    const int status = std::system(line.c_str());
    Result r;
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadText(dir_ / ".out");
    r.err = ReadText(dir_ / ".err");
    return r;
  }
  std::filesystem::path Path(const std::string& name) const { return dir_ / name; }
  void Put(const std::string& name, const std::vector<uint8_t>& bytes) const { WriteBytes(dir_ / name, bytes); }

  TempDir dir_;
};

}  // namespace pavonix::test

#endif  // _WIN32
