// The installer folder as the library writes it for mpftool bundle and the
// Maker: the folder appears whole or not at all, and an empty folder the user
// chose stays as it was when the job fails or is cancelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "authoring/authoring_error.h"
#include "authoring/installer_folder.h"
#include "engine/package/std_file_access.h"
#include "tests/unit/test_support.h"

namespace pavonix::authoring {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Each test starts from this fixture. SetUp writes two small executables into the temporary folder
// and fills plan_ to point at them. It names the output folder "out" but never creates it, so each
// test decides whether the chosen folder exists beforehand.
class InstallerFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two files differ in their last byte, so the copies in the output folder can be told
    // apart.
    Write(dir_ / "engine.exe", {'M', 'Z', 1});
    Write(dir_ / "setup.exe", {'M', 'Z', 2});
    plan_.name = "Ocean Waves";
    plan_.engine = (dir_ / "engine.exe").string();
    plan_.installer = (dir_ / "setup.exe").string();
    // The install text is stored in the plan as raw bytes, so it is converted here from the string
    // DefaultInstallText returns for the name.
    const std::string text = DefaultInstallText(plan_.name);
    plan_.installText.assign(text.begin(), text.end());
    plan_.folder = (dir_ / "out").string();
  }
  static void Write(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
  }
  static Bytes Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Sorted, because directory_iterator yields entries in no fixed order and the tests compare
  // whole lists.
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempDir dir_;
  StdFileAccess files_;
  InstallerFolderPlan plan_;
};

TEST_F(InstallerFolder, ComesWholeIntoAnEmptyFolder) {
  fs::create_directory(plan_.folder);
  // The package writer is a callback that receives the path the package must go to. Here it writes
  // two bytes there, which is enough for the folder to be complete.
  MakeInstallerFolder(files_, plan_, [&](const std::string& path) { Write(path, {'P', 'K'}); });
  EXPECT_EQ(Names(plan_.folder),
            (std::vector<std::string>{"Install.txt", "corvessa.exe", "pavonix.exe", "pavonix.mpf", "setup.inf"}));
  // setup.inf holds the screensaver name plus ".scr", ended by CR LF.
  EXPECT_EQ(Read(fs::path(plan_.folder) / "setup.inf"), (Bytes{'O', 'c', 'e', 'a', 'n', ' ', 'W', 'a', 'v', 'e', 's',
                                                               '.', 's', 'c', 'r', '\r', '\n'}));
  EXPECT_EQ(Read(fs::path(plan_.folder) / "pavonix.exe"), (Bytes{'M', 'Z', 1}));
  EXPECT_EQ(Read(fs::path(plan_.folder) / "corvessa.exe"), (Bytes{'M', 'Z', 2}));
  // Listing the parent as well shows that no temporary sibling folder is left behind after a
  // success.
  EXPECT_EQ(Names(dir_.path()), (std::vector<std::string>{"engine.exe", "out", "setup.exe"}));
}

TEST_F(InstallerFolder, AFailureOrACancelLeavesTheChosenFolderAsItWas) {
  struct Case {
    const char* label;
    bool folderExists;
    bool cancelAfterPackage;
    bool packageFails;
    bool engineMissing;
  };
  // These cover a package failure with and without an existing empty folder, a cancel after the
  // package is written, and a missing engine file.
  const Case cases[] = {
      {"the package cannot be made, empty folder", true, false, true, false},
      {"the package cannot be made, no folder", false, false, true, false},
      {"cancelled after the package", true, true, false, false},
      {"the engine is missing", true, false, false, true},
  };
  for (const Case& c : cases) {
    if (c.folderExists) fs::create_directory(plan_.folder);
    InstallerFolderPlan plan = plan_;
    if (c.engineMissing) plan.engine = (dir_ / "nowhere.exe").string();
    bool cancelled = false;
    // The callback either throws as a disk failure would, or writes the package and only then sets
    // the flag that the cancel predicate reports. That means the cancel is seen after the package
    // exists.
    auto writePackage = [&](const std::string& path) {
      if (c.packageFails) throw AuthoringError(path, "cannot write the package (disk full?)");
      Write(path, {'P', 'K'});
      cancelled = c.cancelAfterPackage;
    };
    // Only this case passes a cancel predicate, and the error it expects is AuthoringCancelled
    // rather than AuthoringError.
    if (c.cancelAfterPackage) {
      EXPECT_THROW(MakeInstallerFolder(files_, plan, writePackage, [&] { return cancelled; }), AuthoringCancelled)
          << c.label;
    } else {
      EXPECT_THROW(MakeInstallerFolder(files_, plan, writePackage), AuthoringError) << c.label;
    }
    std::vector<std::string> expected = {"engine.exe", "setup.exe"};
    // "out" sorts between "engine.exe" and "setup.exe", so it is inserted at index 1.
    if (c.folderExists) expected.insert(expected.begin() + 1, "out");
    EXPECT_EQ(Names(dir_.path()), expected) << c.label << ": no temporary folder stays";
    if (c.folderExists) {
      EXPECT_TRUE(fs::is_empty(plan_.folder)) << c.label;
    }
    // Removing the folder after each case lets the next one start with or without it. remove_all
    // also accepts a folder that does not exist.
    fs::remove_all(plan_.folder);
  }
}

// TrimmedName strips the surrounding spaces. NameProblem returns an empty optional for an
// acceptable name, which value_or turns into "".
TEST(InstallerNames, TheRulesOfBundleInWords) {
  struct Case {
    std::string given;
    std::string trimmed;
    std::string problem;  // empty: none
  };
  // The length case uses 201 characters, one over the 200 limit named in the message.
  const Case cases[] = {
      {"  Ocean Waves ", "Ocean Waves", ""},
      {"   ", "", "the screensaver name is empty"},
      {"Version 1.5", "Version 1.5",
       "the screensaver name holds '.'; the screensaver would look for its package under the name before the first "
       "dot and not find it"},
      {"Sun?", "Sun?", "the screensaver name holds '?', which Windows file names cannot hold"},
      {"con", "con", "'con' names a device on Windows, not a file"},
      {std::string(201, 'a'), std::string(201, 'a'), "the screensaver name is longer than 200 characters"},
      {"Tab\there", "Tab\there", "the screensaver name holds a control character"},
  };
  for (const Case& c : cases) {
    const std::string name = TrimmedName(c.given);
    EXPECT_EQ(name, c.trimmed);
    EXPECT_EQ(NameProblem(name).value_or(""), c.problem) << c.given;
  }
}

}  // namespace
}  // namespace pavonix::authoring
