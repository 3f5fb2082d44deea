// setup.inf's first line, the screensaver name cut from it, its trims, its short
// name, and which names the installer refuses.
#include <gtest/gtest.h>

#include <string>

#include "engine/package/memory_file_access.h"
#include "installer/setup_info.h"
#include "shared/screensaver_name.h"

namespace pavonix {
namespace {

using namespace std::string_literals;

TEST(SetupInfo, FirstLineEndsAtAnyLineEnd) {
  const struct {
    const char* label;
    std::string text;
    std::string line;
  } cases[] = {
      {"CR LF", "Ocean Waves.scr\r\nSecond.scr\r\n", "Ocean Waves.scr"},
      {"lone LF", "Ocean Waves.scr\nSecond.scr", "Ocean Waves.scr"},
      {"lone CR", "Ocean Waves.scr\rSecond.scr", "Ocean Waves.scr"},
      {"LF CR", "Ocean\n\rWaves", "Ocean"},
      {"no line end", "Ocean Waves.scr", "Ocean Waves.scr"},
      {"empty first line", "\r\nOcean Waves.scr", ""},
      {"empty file", "", ""},
      {"NUL kept", "Oce\0an.scr\r\n"s, "Oce\0an.scr"s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstLine(c.text), c.line) << c.label;
    MemoryFileAccess files;
    files.SetFile("setup.inf", std::vector<uint8_t>(c.text.begin(), c.text.end()));
    EXPECT_EQ(ReadFirstLine(*files.OpenRead("setup.inf", FileShare::Read)), c.line) << c.label;
  }
}

// Counts what the reader asks for, to show it stops at the first line end.
class CountingHandle : public FileHandle {
 public:
  explicit CountingHandle(std::string text) : text_(std::move(text)) {}
  int64_t Size() override { return static_cast<int64_t>(text_.size()); }
  bool Seek(int64_t) override { return false; }
  size_t Read(void* buffer, size_t count) override {
    const size_t n = std::min(count, text_.size() - position_);
    text_.copy(static_cast<char*>(buffer), n, position_);
    position_ += n;
    return n;
  }
  size_t Write(const void*, size_t) override { return 0; }
  size_t position_ = 0;

 private:
  std::string text_;
};

TEST(SetupInfo, ReadFirstLineAcrossChunksAndNoFurther) {
  const struct {
    const char* label;
    size_t lineLength;
  } cases[] = {{"shorter than a chunk", 15}, {"exactly a chunk", 4096}, {"several chunks", 10000}};
  for (const auto& c : cases) {
    const std::string line(c.lineLength, 'x');
    CountingHandle file(line + "\r\n" + std::string(1 << 20, 'y'));
    EXPECT_EQ(ReadFirstLine(file), line) << c.label;
    EXPECT_LE(file.position_, c.lineLength + 2 * 4096) << c.label << ": read past the first line";
  }
  CountingHandle whole(std::string(8192, 'z'));
  EXPECT_EQ(ReadFirstLine(whole), std::string(8192, 'z')) << "a file of whole chunks without a line end";
}

TEST(SetupInfo, NameIsTheLineWithoutItsLastFourCharacters) {
  const struct {
    std::string line;
    std::string name;
  } cases[] = {
      {"Ocean Waves.scr", "Ocean Waves"},
      {"Ocean Waves.txt", "Ocean Waves"},
      {"  Ocean Waves .scr", "  Ocean Waves "},
      {"Sky\x01\x02\x03\x04", "Sky"},
      {"abcde", "a"},
      {"abcd", ""},
      {"abc", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ScreensaverNameFromLine(c.line), c.name) << "line '" << c.line << "'";
}

TEST(SetupInfo, TrimsRemoveCodesUpTo32AtTheEnds) {
  const struct {
    std::string name;
    std::string trimmed;
    std::string rightTrimmed;
  } cases[] = {
      {"Ocean Waves", "Ocean Waves", "Ocean Waves"},
      {"  Ocean Waves  ", "Ocean Waves", "  Ocean Waves"},
      {"\t\x01Sky\x1F \0"s, "Sky", "\t\x01Sky"},
      {"\x7FSky\x7F", "\x7FSky\x7F", "\x7FSky\x7F"},
      {"\xA0Sky\xE9", "\xA0Sky\xE9", "\xA0Sky\xE9"},
      {" \t ", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimName(c.name), c.trimmed) << "'" << c.name << "'";
    EXPECT_EQ(TrimRightName(c.name), c.rightTrimmed) << "'" << c.name << "'";
  }
}

TEST(SetupInfo, ShortNames) {
  const struct {
    std::string name;
    std::string shortName;
  } cases[] = {
      {"Ocean Waves", "OceanW~1"},
      {"Sunset 2", "Sunset2"},
      {"Sky", "Sky"},
      {"a b c d e", "abcde"},      // nine characters, five of them not blank
      {"  abcdefg", "abcdef~1"},   // the sixth character comes after leading blanks
      {"abc de f g", "abcdef~1"},  // "~1" as soon as the sixth is in
      {"Sunsets8", "Sunsets8"},    // eight characters: never shortened
      {"\xC4pfel B\xE4ume", "\xC4pfelB~1"},
      {"Tab\tName\x01", "TabNam~1"},  // control characters are skipped like blanks
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeShortName(c.name), c.shortName) << "'" << c.name << "'";
  EXPECT_EQ(ShortScreensaverFileName("Ocean Waves"), "OceanW~1.scr");
  EXPECT_EQ(ShortScreensaverFileName("  Coral Bay "), "CoralB~1.scr");
  EXPECT_EQ(ShortScreensaverFileName(""), ".scr");
}

TEST(SetupInfo, NamesThatCannotBeInstalled) {
  const LeadBytes none;
  const struct {
    std::string name;
    NameProblem problem;
  } cases[] = {
      {"Ocean Waves", NameProblem::None},
      {"  Coral Bay ", NameProblem::None},
      {"Version 1.5", NameProblem::HoldsADot},
      {"Mr. Blue", NameProblem::HoldsADot},
      {"Blue.", NameProblem::HoldsADot},
      {" Blue. ", NameProblem::HoldsADot},
      {std::string(200, 'a'), NameProblem::None},
      {"  " + std::string(200, 'a') + "  ", NameProblem::None},
      {std::string(201, 'a'), NameProblem::NotAFileName},
      {"Del\x7F", NameProblem::NotAFileName},
      {"COM10", NameProblem::None},
      {"Console", NameProblem::None},
      {"", NameProblem::Empty},
      {"    ", NameProblem::Empty},
      {"\t\x01", NameProblem::Empty},
      {"..\\..\\Startup", NameProblem::NotAFileName},
      {"a/b", NameProblem::NotAFileName},
      {"Saver:stream", NameProblem::NotAFileName},
      {"What?", NameProblem::NotAFileName},
      {"Star*", NameProblem::NotAFileName},
      {"\"Quoted\"", NameProblem::NotAFileName},
      {"a<b>c|d", NameProblem::NotAFileName},
      {"Ocean\tWaves", NameProblem::NotAFileName},
      {"Oce\0an"s, NameProblem::NotAFileName},
      {"Ocean\0"s, NameProblem::NotAFileName},
      {"nul", NameProblem::NotAFileName},
      {" CON ", NameProblem::NotAFileName},
      {"aux.old", NameProblem::HoldsADot},
      {"aux", NameProblem::NotAFileName},
      {"Com9", NameProblem::NotAFileName},
      {"COM0", NameProblem::None},
      {"Lpt1", NameProblem::NotAFileName},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckScreensaverName(c.name, none), c.problem) << "'" << c.name << "'";
  }
  // In Shift-JIS the second byte of a character may be 0x5C or 0x7C; only a
  // backslash or bar of its own counts.
  const std::string japanese = "\x95\x5C\x83\x7C";
  EXPECT_EQ(CheckScreensaverName(japanese, LeadBytes::CodePage932()), NameProblem::None);
  EXPECT_EQ(CheckScreensaverName(japanese, none), NameProblem::NotAFileName);
  EXPECT_EQ(CheckScreensaverName("\x95\x5C\\x", LeadBytes::CodePage932()), NameProblem::NotAFileName);
  // A name that ends in half a character once trimmed, as when setup.inf's line
  // cut a character before a blank: installed, it would be "Ocean\x95.scr",
  // where the dot is that character's second half.
  EXPECT_EQ(CheckScreensaverName("Ocean\x95", LeadBytes::CodePage932()), NameProblem::NotAFileName);
  EXPECT_EQ(CheckScreensaverName("Ocean\x95 ", LeadBytes::CodePage932()), NameProblem::NotAFileName);
  EXPECT_EQ(CheckScreensaverName("Ocean\x95\x5C ", LeadBytes::CodePage932()), NameProblem::None);
}

// The rule itself, which mpftool bundle applies too: each fault, and which one
// counts where there are several.
TEST(ScreensaverNameRule, FaultsInTheirOrder) {
  const LeadBytes none;
  const struct {
    std::string name;
    NameFault fault;
    char character;
  } cases[] = {
      {"Ocean Waves", NameFault::None, 0},
      {"\xC4pfel", NameFault::None, 0},
      {"", NameFault::Empty, 0},
      {std::string(201, '.'), NameFault::TooLong, 0},
      {"a\tb", NameFault::ControlCharacter, 0},
      {"a\x7F", NameFault::ControlCharacter, 0},
      {"a?b*", NameFault::ForbiddenCharacter, '?'},
      {"a|b", NameFault::ForbiddenCharacter, '|'},
      {"a.b", NameFault::Dot, 0},
      {"a.b?", NameFault::ForbiddenCharacter, '?'},  // a worse fault than the dot
      {"..\\x", NameFault::ForbiddenCharacter, '\\'},
      {"nul.txt", NameFault::Dot, 0},
      {"Lpt3", NameFault::DeviceName, 0},
      {" nul", NameFault::None, 0},  // blanks are the caller's to trim
  };
  for (const auto& c : cases) {
    const NameCheck check = CheckNameRule(c.name, none);
    EXPECT_EQ(check.fault, c.fault) << "'" << c.name << "'";
    EXPECT_EQ(check.character, c.character) << "'" << c.name << "'";
  }
  // A second byte 0x2E ('.') or 0x3F ('?') cannot occur in Shift-JIS, but 0x7C
  // ('|') and 0x5C ('\\') do and are parts of their characters.
  EXPECT_EQ(CheckNameRule("\x83\x7C\x95\x5C", LeadBytes::CodePage932()).fault, NameFault::None);
  EXPECT_EQ(CheckNameRule("\x83\x7C\x95\x5C", none).fault, NameFault::ForbiddenCharacter);
  // Half a character at the end would take the dot of ".scr" for its second
  // half; the same byte is a plain letter where it leads nothing.
  const NameCheck half = CheckNameRule("Ocean\x83\x7C\x95", LeadBytes::CodePage932());
  EXPECT_EQ(half.fault, NameFault::ForbiddenCharacter);
  EXPECT_EQ(half.character, '\x95');
  EXPECT_EQ(CheckNameRule("Ocean\x95", none).fault, NameFault::None);
}

TEST(SetupInfo, InstallTextGetsTheEditControlsLineEnds) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"one\r\ntwo\r\n", "one\r\ntwo\r\n"},
      {"one\ntwo", "one\r\ntwo"},
      {"one\rtwo\r", "one\r\ntwo\r\n"},
      {"one\n\n\r\r\ntwo", "one\r\n\r\n\r\n\r\ntwo"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithEditLineEnds(c.text), c.shown);
}

}  // namespace
}  // namespace pavonix
