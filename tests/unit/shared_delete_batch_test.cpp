// The self-delete batch's text, and what a command interpreter makes of it: a
// small interpreter for the commands the batch uses runs it against a target
// that goes after some attempts, or never.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shared/delete_batch.h"
#include "shared/in_out_error.h"

namespace pavonix {
namespace {

// Splits on CR LF only. A trailing CR LF leaves no empty last line, and empty text gives no lines.
// A last piece without CR LF gets "<no CR LF>" appended so that a test can spot it.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Runs a batch as COMMAND.COM and cmd.exe would, for the commands it uses:
// @echo off, labels, set, if [not] "a"=="b" goto, if exist "path" goto, del, ping;
// and cmd.exe's "&" between commands of one line, and rd.
//
// A batch that has deleted itself is read no further: the interpreter reads
// each line from the file when it comes to it.
struct BatchRun {
  // Run ignores this result, so the batch learns what happened only through exists, just as the
  // real interpreter does.
  std::function<bool(const std::string&)> deleteFile;  // true when the file went
  std::function<bool(const std::string&)> exists;
  // Counts the del commands that named path, in the order they ran.
  int deletesOf(const std::string& path) const {
    int n = 0;
    for (const auto& d : deletes) n += d == path;
    return n;
  }

  std::vector<std::string> deletes;
  std::vector<std::string> removedFolders;
  int pauses = 0;
  int steps = 0;
  // When empty, deleting any file never stops the run.
  std::string batchPath;  // the batch's own file, when the run should stop once it is gone

  // Replaces %name% with the variable's value, or with nothing when the name is unset, and
  // replaces %% with a single %. A % with no closing partner ends the line there. For example,
  // "50%%off" becomes "50%off".
  std::string Expand(const std::string& line) const {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '%') {
        out += line[i];
        continue;
      }
      if (i + 1 < line.size() && line[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      const size_t close = line.find('%', i + 1);
      if (close == std::string::npos) break;
      const auto found = variables.find(line.substr(i + 1, close - i - 1));
      if (found != variables.end()) out += found->second;
      i = close;
    }
    return out;
  }

  // Strips one pair of enclosing double quotes. A lone quote or an unquoted text is returned
  // unchanged.
  static std::string Unquote(const std::string& s) {
    return s.size() >= 2 && s.front() == '"' && s.back() == '"' ? s.substr(1, s.size() - 2) : s;
  }

  // Labels are collected first so that a goto can jump forward. maxSteps caps the lines run, so
  // that a batch that never ends still lets the test finish and fail.
  void Run(const std::vector<std::string>& lines, int maxSteps = 1'000'000) {
    std::map<std::string, size_t> labels;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!lines[i].empty() && lines[i][0] == ':') labels[lines[i].substr(1)] = i;
    }
    // pc lands on the label's own line, and the loop's ++pc then moves on to the line after it. A
    // failed ASSERT here leaves only the lambda, so the missing label is reported while the run
    // goes on.
    const auto jump = [&](const std::string& label, size_t& pc) {
      ASSERT_TRUE(labels.count(label)) << "no label " << label;
      pc = labels[label];
    };
    bool batchGone = false;
    // steps counts every line taken, labels and skipped lines included, and the loop stops after
    // the line that deleted the batch itself.
    for (size_t pc = 0; pc < lines.size() && steps < maxSteps && !batchGone; ++pc, ++steps) {
      const std::string whole = Expand(lines[pc]);
      // The commands of a line after "&" run whatever became of the file.
      const size_t amp = whole.find(" & ");
      // Only the first command of the line is interpreted below. The commands after " & " are
      // handled here regardless of whether that first command deleted the batch.
      const std::string line = whole.substr(0, amp);
      if (amp != std::string::npos) {
        // Each command after " & " must be rd. The folder it names is recorded without quotes, in
        // the order written.
        for (size_t at = amp; at != std::string::npos;) {
          const size_t next = whole.find(" & ", at + 3);
          const std::string command = whole.substr(at + 3, next == std::string::npos ? next : next - at - 3);
          ASSERT_EQ(command.rfind("rd ", 0), 0u) << "after &: " << command;
          removedFolders.push_back(Unquote(command.substr(3)));
          at = next;
        }
      }
      // Empty lines, label lines and "@echo off" take a step but do nothing.
      if (line.empty() || line[0] == ':' || line == "@echo off") continue;
      // The name runs from after "set " up to the first "=". An empty value removes the variable,
      // as "set name=" does.
      if (line.rfind("set ", 0) == 0) {
        const size_t eq = line.find('=');
        const std::string name = line.substr(4, eq - 4);
        const std::string value = line.substr(eq + 1);
        if (value.empty()) variables.erase(name); else variables[name] = value;
      } else if (line.rfind("del ", 0) == 0) {
        const std::string path = Unquote(line.substr(4));
        deletes.push_back(path);
        deleteFile(path);
        // Only a del of exactly batchPath ends the run.
        batchGone = !batchPath.empty() && path == batchPath;
      } else if (line.rfind("ping ", 0) == 0) {
        ++pauses;
      } else if (line.rfind("if exist ", 0) == 0) {
        // The path lies between "if exist " and the last " goto ", so the path itself may contain
        // the word goto.
        const size_t go = line.rfind(" goto ");
        if (exists(Unquote(line.substr(9, go - 9)))) jump(line.substr(go + 6), pc);
      } else if (line.rfind("if ", 0) == 0) {
        const bool negate = line.rfind("if not ", 0) == 0;
        const std::string condition = line.substr(negate ? 7 : 3);
        const size_t eq = condition.find("==");
        const size_t go = condition.rfind(" goto ");
        // Both sides are compared with their quotes, so "a"=="a" is equal while a"=="a" is not.
        const bool equal = condition.substr(0, eq) == condition.substr(eq + 2, go - eq - 2);
        if (equal != negate) jump(condition.substr(go + 6), pc);
      } else {
        // Any other command fails the test, so the batch is held to the commands both interpreters
        // share.
        FAIL() << "command the interpreters may not know: " << line;
      }
    }
  }

  std::map<std::string, std::string> variables;
};

const std::string kTarget = "C:\\Program Files\\My Saver\\Ocean.scr";
const std::string kBatch = "C:\\Program Files\\My Saver\\TimeDel.bat";

TEST(DeleteBatch, KeepsTheFourLinesInOrderWithQuotedPathsAndCrLf) {
  const std::string text = DeleteBatchText(kTarget, kBatch);
  // The first LF must sit right after the first CR. The check at 356 then covers every line.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "every line ends in CR LF";
  const std::vector<std::string> lines = Lines(text);
  for (const std::string& l : lines) EXPECT_EQ(l.find("<no CR LF>"), std::string::npos) << l;

  const std::vector<std::string> four = {":try", "del \"" + kTarget + "\"",
                                         "if exist \"" + kTarget + "\" goto try", "del \"" + kBatch + "\""};
  size_t at = 0;
  for (const std::string& wanted : four) {
    while (at < lines.size() && lines[at] != wanted) ++at;
    ASSERT_LT(at, lines.size()) << "missing, or out of order: " << wanted;
  }
  EXPECT_EQ(lines.back(), four.back()) << "the batch deletes itself last";
  // Labels are told apart by their first eight characters in COMMAND.COM.
  for (const std::string& l : lines) {
    if (!l.empty() && l[0] == ':') {
      // The ':' is not counted, so ":try" has a label length of 3.
      EXPECT_LE(l.size() - 1, 8u) << l;
    }
  }
}

TEST(DeleteBatch, PathsGoInAsGivenExceptThatPercentIsDoubled) {
  // The percent sign is doubled in the text and the interpreter's expansion turns it back into
  // one. The byte 0xFC passes through unchanged.
  const std::string accented = "C:\\J\xFCrgen\\50%off\\S.scr";  // ANSI bytes stay as they are
  const std::vector<std::string> lines = Lines(DeleteBatchText(accented, "C:\\J\xFCrgen\\50%off\\TimeDel.bat"));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "del \"C:\\J\xFCrgen\\50%%off\\S.scr\""), lines.end());

  // And the interpreter reads the doubled sign back as the path.
  BatchRun run;
  run.deleteFile = [](const std::string&) { return true; };
  run.exists = [](const std::string&) { return false; };
  run.Run(lines);
  ASSERT_EQ(run.deletes.size(), 2u);
  EXPECT_EQ(run.deletes[0], accented);
  EXPECT_EQ(run.deletes[1], "C:\\J\xFCrgen\\50%off\\TimeDel.bat");
}

// The cases show one pause before the 100th try and one after every 100 more. 98 failures need no
// pause, 99 need one, and 1500 failures need 15 (before tries 100, 200 and so on up to 1500).
TEST(DeleteBatch, RetriesUntilTheTargetGoesThenDeletesItself) {
  struct Case {
    const char* label;
    int failingAttempts;  // deletions that fail before one succeeds
    int pauses;
  };
  const Case cases[] = {
      {"target already gone", 0, 0},
      {"released after a few tries", 5, 0},
      {"released after many tries", 98, 0},
      {"pause before the hundredth try", 99, 1},
      {"released after the first pause", 150, 1},
      {"released late", 1500, 15},
  };
  for (const Case& c : cases) {
    bool present = true;
    int attempts = 0;
    BatchRun run;
    run.deleteFile = [&](const std::string& path) {
      // The target stays until attempt failingAttempts + 1. Deleting the batch always succeeds.
      if (path == kTarget && ++attempts > c.failingAttempts) present = false;
      return path != kTarget || !present;
    };
    run.exists = [&](const std::string& path) { return path == kTarget && present; };
    run.Run(Lines(DeleteBatchText(kTarget, kBatch)));
    EXPECT_FALSE(present) << c.label;
    EXPECT_EQ(run.deletesOf(kTarget), c.failingAttempts + 1) << c.label;
    EXPECT_EQ(run.deletesOf(kBatch), 1) << c.label;
    EXPECT_EQ(run.pauses, c.pauses) << c.label;
  }
}

// The counts must hold even though TimeDel3 already has a value from the caller's environment. The
// batch gives up after 1999 attempts and 20 pauses, and still deletes itself last.
TEST(DeleteBatch, GivesUpOnATargetThatNeverGoes) {
  BatchRun run;
  run.deleteFile = [](const std::string& path) { return path != kTarget; };
  run.exists = [](const std::string& path) { return path == kTarget; };
  run.variables["TimeDel3"] = "xxxxxxxxxxxxxxxxxxxxxxxxx";  // left over in the caller's environment
  run.Run(Lines(DeleteBatchText(kTarget, kBatch)));
  EXPECT_LT(run.steps, 1'000'000) << "still looping";
  EXPECT_EQ(run.deletesOf(kTarget), 1999);
  EXPECT_EQ(run.pauses, 20);
  EXPECT_EQ(run.deletesOf(kBatch), 1);
  EXPECT_EQ(run.deletes.back(), kBatch);
}

TEST(DeleteBatch, RemovesEmptyFoldersOnTheLineThatDeletesItself) {
  const std::string folder = "C:\\Users\\Ann\\AppData\\Local\\Programs\\Pavonix\\Ocean 50%";
  const std::string parent = "C:\\Users\\Ann\\AppData\\Local\\Programs\\Pavonix";
  const std::string target = folder + "\\Ocean 50%.scr";
  const std::string batch = folder + "\\TimeDel.bat";
  const std::vector<std::string> lines = Lines(DeleteBatchText(target, batch, {folder, parent}));
  // The folder's % is doubled in both del and rd. The rd commands share the self-deleting line
  // because the interpreter reads nothing after the batch is gone.
  EXPECT_EQ(lines.back(), "del \"" + folder + "%\\TimeDel.bat\" & rd \"" + folder + "%\" & rd \"" + parent + "\"");

  BatchRun run;
  run.batchPath = batch;
  int attempts = 0;
  // The target refuses three deletions and goes on the fourth.
  run.deleteFile = [&](const std::string& path) { return path != target || ++attempts > 3; };
  run.exists = [&](const std::string& path) { return path == target && attempts <= 3; };
  run.Run(lines);
  EXPECT_EQ(run.deletesOf(target), 4);
  EXPECT_EQ(run.deletes.back(), batch);
  EXPECT_EQ(run.removedFolders, (std::vector<std::string>{folder, parent})) << "inner folder first";

  // Without folders the last line is the plain deletion, as it always was.
  EXPECT_EQ(Lines(DeleteBatchText(target, batch)).back(), "del \"" + folder + "%\\TimeDel.bat\"");
}

// An OEM code page of the test's own: ü (0xFC in the ANSI page) has the OEM byte
// 0x81, and Š (0x8A) and ā (the double-byte 0xC4 0x81 here) have none; every
// other byte stands for itself.
class FakeOemPaths : public OemPathSystem {
 public:
  // Counts its calls. A path containing 0x8A or 0xC4 cannot be converted; 0xFC becomes 0x81.
  std::optional<std::string> ToOem(const std::string& path) override {
    ++conversions;
    std::string oem;
    for (size_t i = 0; i < path.size(); ++i) {
      const auto c = static_cast<unsigned char>(path[i]);
      if (c == 0x8A || c == 0xC4) return std::nullopt;
      oem += c == 0xFC ? '\x81' : path[i];
    }
    return oem;
  }
  // An empty string stands for a path with no short form.
  std::string ShortPath(const std::string& path) override {
    const auto found = shortPaths.find(path);
    return found == shortPaths.end() ? std::string() : found->second;
  }
  std::map<std::string, std::string> shortPaths;
  int conversions = 0;
};

// A path the OEM page can spell keeps its long name. Otherwise its short form is used, alone if
// only that path needs it. The batch is refused when a needed short form is missing or still
// cannot be spelt.
TEST(DeleteBatch, OemTextSpellsEachPathExactlyOrByItsShortForm) {
  const std::string folderU = "C:\\J\xFCrgen\\";     // ü: the OEM page has it
  const std::string folderS = "C:\\\x8A" "aver 50%\\";  // Š: the OEM page lacks it
  struct Case {
    const char* label;
    std::string target, batch;
    std::map<std::string, std::string> shortPaths;
    std::optional<std::pair<std::string, std::string>> inBatch;  // the paths as the text names them
  };
  const Case cases[] = {
      {"plain ASCII", "C:\\Saver\\Ocean Waves.scr", "C:\\Saver\\TimeDel.bat", {},
       std::pair{"C:\\Saver\\Ocean Waves.scr", "C:\\Saver\\TimeDel.bat"}},
      {"a letter the OEM page has: converted, the long name kept", folderU + "S.scr", folderU + "TimeDel.bat",
       {{folderU + "S.scr", "C:\\JRGEN~1\\S.SCR"}},
       std::pair{"C:\\J\x81rgen\\S.scr", "C:\\J\x81rgen\\TimeDel.bat"}},
      {"a letter it lacks: both short forms", folderS + "Ocean.scr", folderS + "TimeDel.bat",
       {{folderS + "Ocean.scr", "C:\\_AVER5~1\\OCEAN.SCR"}, {folderS + "TimeDel.bat", "C:\\_AVER5~1\\TIMEDEL.BAT"}},
       std::pair{"C:\\_AVER5~1\\OCEAN.SCR", "C:\\_AVER5~1\\TIMEDEL.BAT"}},
      {"only the target's name lacks it", "C:\\Saver\\\xC4\x81.scr", "C:\\Saver\\TimeDel.bat",
       {{"C:\\Saver\\\xC4\x81.scr", "C:\\Saver\\A3F~1.SCR"}},
       std::pair{"C:\\Saver\\A3F~1.SCR", "C:\\Saver\\TimeDel.bat"}},
      {"no short forms (short names off): no batch", folderS + "Ocean.scr", folderS + "TimeDel.bat", {}, std::nullopt},
      {"the batch's own path has no short form: no batch", folderS + "Ocean.scr", folderS + "TimeDel.bat",
       {{folderS + "Ocean.scr", "C:\\_AVER5~1\\OCEAN.SCR"}}, std::nullopt},
      {"a short form that still lacks a letter: no batch", folderS + "Ocean.scr", folderS + "TimeDel.bat",
       {{folderS + "Ocean.scr", "C:\\\x8A~1\\OCEAN.SCR"}, {folderS + "TimeDel.bat", "C:\\\x8A~1\\TIMEDEL.BAT"}},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeOemPaths oem;
    oem.shortPaths = c.shortPaths;
    const std::optional<std::string> text = OemDeleteBatchText(c.target, c.batch, oem);
    ASSERT_EQ(text.has_value(), c.inBatch.has_value());
    if (!text) continue;
    // The OEM text is the ordinary batch text built from the paths as spelt.
    EXPECT_EQ(*text, DeleteBatchText(c.inBatch->first, c.inBatch->second));
    // And what the interpreter then deletes is the path in the OEM page.
    BatchRun run;
    run.deleteFile = [](const std::string&) { return true; };
    run.exists = [](const std::string&) { return false; };
    run.Run(Lines(*text));
    EXPECT_EQ(run.deletes, (std::vector<std::string>{c.inBatch->first, c.inBatch->second}));
  }
}

// The inner folder has neither an OEM spelling nor a short form, so it is left out, and so is its
// parent, since it cannot be empty. Once the folder has a short form, both rd commands appear,
// inner folder first.
TEST(DeleteBatch, AFolderTheOemCodePageCannotSpellStaysAndSoDoTheFoldersAboveIt) {
  FakeOemPaths oem;
  const std::string inner = "C:\\Programs\\\x8A" "aver";  // Š: no OEM byte, no short form here
  const std::optional<std::string> text =
      OemDeleteBatchText(inner + "\\S.scr", "C:\\Programs\\TimeDel.bat", oem, {inner, "C:\\Programs"});
  ASSERT_FALSE(text.has_value()) << "the target itself cannot be spelt";
  const std::optional<std::string> folders =
      OemDeleteBatchText("C:\\Programs\\S.scr", "C:\\Programs\\TimeDel.bat", oem, {inner, "C:\\Programs"});
  ASSERT_TRUE(folders.has_value());
  EXPECT_EQ(Lines(*folders).back(), "del \"C:\\Programs\\TimeDel.bat\"") << "no folder removed";
  oem.shortPaths[inner] = "C:\\Programs\\SAVER~1";
  const std::optional<std::string> shortForm =
      OemDeleteBatchText("C:\\Programs\\S.scr", "C:\\Programs\\TimeDel.bat", oem, {inner, "C:\\Programs"});
  EXPECT_EQ(Lines(*shortForm).back(),
            "del \"C:\\Programs\\TimeDel.bat\" & rd \"C:\\Programs\\SAVER~1\" & rd \"C:\\Programs\"");
}

// Paths containing a space, &, ^, a parenthesis, a comma, a semicolon or = are quoted. %, an
// apostrophe and non-ASCII bytes alone are not. The check works on bytes, so a double-byte
// character whose second byte is ^ also triggers quoting.
TEST(DeleteBatch, TheCommandLineQuotesWhatTheInterpreterWouldSplit) {
  const struct {
    std::string path;
    bool quoted;
  } cases[] = {
      {"C:\\Setup\\TimeDel.bat", false},
      {"C:\\J\xFCrgen\\50%\\it's\\TimeDel.bat", false},
      {"C:\\My Files\\TimeDel.bat", true},
      {"C:\\R&D\\TimeDel.bat", true},
      {"C:\\Up^Down\\TimeDel.bat", true},
      {"C:\\Setup (2)\\TimeDel.bat", true},
      {"C:\\v(2\\TimeDel.bat", true},
      {"C:\\v)2\\TimeDel.bat", true},
      {"C:\\a,b\\TimeDel.bat", true},
      {"C:\\a;b\\TimeDel.bat", true},
      {"C:\\a=b\\TimeDel.bat", true},
      {"C:\\\x83\x5E\\TimeDel.bat", true},  // a Shift-JIS character whose second byte is "^"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BatchCommandLine(c.path), c.quoted ? "\"" + c.path + "\"" : c.path) << c.path;
  }
}

// Codes 5 and 112 get a name and any other code gets a number. ErrorCode returns the code as
// given.
TEST(InOutError, NamesTheCommonCodesAndNumbersTheRest) {
  EXPECT_STREQ(EInOutError(5).what(), "File access denied");
  EXPECT_STREQ(EInOutError(112).what(), "Disk full");
  EXPECT_STREQ(EInOutError(1234).what(), "I/O error 1234");
  EXPECT_EQ(EInOutError(3).ErrorCode(), 3);
}

}  // namespace
}  // namespace pavonix
