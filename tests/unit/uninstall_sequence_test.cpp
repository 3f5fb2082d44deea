// Uninstall mode against a fake registry, file system and message dialogs that
// write what happens into one log, so that the order shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/uninstall/uninstall.h"

namespace pavonix {
namespace {

using Log = std::vector<std::string>;

const std::string kRoot = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

struct FakeRegistry final : UninstallRegistry {
  explicit FakeRegistry(Log& l) : log(l) {}
  bool KeyExists(const std::string& key) override { return keys.count(key) && !locked.count(key); }
  Value ReadValue(const std::string& key, const std::string& name) override {
    ++reads;
    if (!KeyExists(key)) return {};
    const auto found = values.find(key + "|" + name);
    return found == values.end() ? Value{} : found->second;
  }
  std::vector<std::string> SubkeyNames(const std::string& key) override {
    std::vector<std::string> names;
    for (const std::string& k : keys) {
      if (k.size() > key.size() + 1 && k.rfind(key + "\\", 0) == 0 && k.find('\\', key.size() + 1) == std::string::npos) {
        names.push_back(k.substr(key.size() + 1));
      }
    }
    return names;
  }
  bool DeleteKey(const std::string& key) override {
    if (!SubkeyNames(key).empty() || locked.count(key)) return false;
    log.push_back("delete key " + key);
    keys.erase(key);
    return true;
  }
  void AddKey(const std::string& key) {
    for (size_t at = key.find('\\', 1); at != std::string::npos; at = key.find('\\', at + 1)) keys.insert(key.substr(0, at));
    keys.insert(key);
  }
  void SetString(const std::string& key, const std::string& name, const std::string& text) {
    AddKey(key);
    values[key + "|" + name] = Value{ValueKind::String, text};
  }

  Log& log;
  std::set<std::string> keys;
  std::set<std::string> locked;  // there, but not with full access
  std::map<std::string, Value> values;
  int reads = 0;
};

struct FakeFiles final : UninstallFiles {
  explicit FakeFiles(Log& l) : log(l) {}
  bool FileExists(const std::string& path) override { return files.count(path) > 0; }
  void RemoveFile(const std::string& path) override {
    log.push_back("delete file " + path);
    files.erase(path);
  }
  void StartDeleteBatch(const std::string& target, const std::string& batchPath) override {
    log.push_back("batch " + target + " by " + batchPath);
  }
  Log& log;
  std::set<std::string> files;
};

struct FakeDialogs final : MessageDialogs {
  explicit FakeDialogs(Log& l) : log(l) {}
  MessageResult Show(const std::string& text, MessageKind kind, MessageButtons buttons) override {
    log.push_back(std::string(MessageCaption(kind)) + (buttons == MessageButtons::YesNo ? " [Yes/No] " : " [OK] ") +
                  text);
    return buttons == MessageButtons::YesNo ? answer : MessageResult::Ok;
  }
  Log& log;
  MessageResult answer = MessageResult::Yes;
};

struct Machine {
  Machine() {
    registry.SetString(kRoot + "\\Ocean", "DisplayName", "Ocean Waves");
    registry.SetString(kRoot + "\\Ocean", "UninstallString", "C:\\WINDOWS\\SYSTEM\\Ocean.scr /U");
    registry.SetString(kRoot + "\\Other", "DisplayName", "Other");
    files.files = {"C:\\WINDOWS\\SYSTEM\\Ocean.scr", "C:\\WINDOWS\\SYSTEM\\Ocean.mpf"};
  }
  void Run(const std::string& engine = "C:\\WINDOWS\\SYSTEM\\Ocean.scr") { RunUninstall(engine, services); }

  Log log;
  FakeRegistry registry{log};
  FakeFiles files{log};
  FakeDialogs dialogs{log};
  LeadBytes lead;
  UninstallServices services{registry, files, dialogs, lead};
};

TEST(Uninstall, AnsweredYesRemovesEntryThenTellsThenRemovesTheFiles) {
  Machine m;
  m.registry.AddKey(kRoot + "\\Ocean\\Extra\\Deeper");
  m.Run();
  const Log expected = {
      "Confirm [Yes/No] Are you sure you want to remove the Ocean Waves?",
      "delete key " + kRoot + "\\Ocean\\Extra\\Deeper",
      "delete key " + kRoot + "\\Ocean\\Extra",
      "delete key " + kRoot + "\\Ocean",
      "Information [OK] Ocean Waves remove completed!!!",
      "delete file C:\\WINDOWS\\SYSTEM\\Ocean.mpf",
      "batch C:\\WINDOWS\\SYSTEM\\Ocean.scr by C:\\WINDOWS\\SYSTEM\\TimeDel.bat",
  };
  EXPECT_EQ(m.log, expected);
  EXPECT_TRUE(m.registry.keys.count(kRoot + "\\Other"));
  EXPECT_TRUE(m.registry.keys.count(kRoot));
}

TEST(Uninstall, AnsweredNoChangesNothing) {
  Machine m;
  m.dialogs.answer = MessageResult::No;
  const auto keys = m.registry.keys;
  m.Run();
  EXPECT_EQ(m.log, Log{"Confirm [Yes/No] Are you sure you want to remove the Ocean Waves?"});
  EXPECT_EQ(m.registry.keys, keys);
  EXPECT_EQ(m.files.files.size(), 2u);
}

TEST(Uninstall, WithoutThePackageSaysSoAndTouchesNothing) {
  Machine m;
  m.files.files.erase("C:\\WINDOWS\\SYSTEM\\Ocean.mpf");
  const auto keys = m.registry.keys;
  m.Run();
  EXPECT_EQ(m.log, Log{"Error [OK] Resource file not found!!!"});
  EXPECT_EQ(m.registry.reads, 0);
  EXPECT_EQ(m.registry.keys, keys);
}

TEST(Uninstall, EntryNameStopsAtTheFirstDotWhilePackageKeepsTheWholeName) {
  Machine m;
  m.registry.SetString(kRoot + "\\My", "DisplayName", "My Saver");
  m.files.files = {"C:\\WINDOWS\\SYSTEM\\My.Saver.scr", "C:\\WINDOWS\\SYSTEM\\My.Saver.mpf",
                   "C:\\WINDOWS\\SYSTEM\\My.mpf"};
  m.Run("C:\\WINDOWS\\SYSTEM\\My.Saver.scr");
  const Log expected = {
      "Confirm [Yes/No] Are you sure you want to remove the My Saver?",
      "delete key " + kRoot + "\\My",
      "Information [OK] My Saver remove completed!!!",
      "delete file C:\\WINDOWS\\SYSTEM\\My.Saver.mpf",
      "batch C:\\WINDOWS\\SYSTEM\\My.Saver.scr by C:\\WINDOWS\\SYSTEM\\TimeDel.bat",
  };
  EXPECT_EQ(m.log, expected);
  EXPECT_TRUE(m.files.files.count("C:\\WINDOWS\\SYSTEM\\My.mpf"));
}

TEST(Uninstall, AMissingOrUnopenableEntryShowsNoNameAndStays) {
  for (const bool locked : {false, true}) {
    Machine m;
    if (locked) {
      m.registry.locked.insert(kRoot + "\\Ocean");
    } else {
      m.registry.keys.erase(kRoot + "\\Ocean");
    }
    m.Run();
    const Log expected = {
        "Confirm [Yes/No] Are you sure you want to remove the ?",
        "Information [OK]  remove completed!!!",
        "delete file C:\\WINDOWS\\SYSTEM\\Ocean.mpf",
        "batch C:\\WINDOWS\\SYSTEM\\Ocean.scr by C:\\WINDOWS\\SYSTEM\\TimeDel.bat",
    };
    EXPECT_EQ(m.log, expected) << (locked ? "locked" : "missing");
    EXPECT_EQ(m.registry.keys.count(kRoot + "\\Ocean"), locked ? 1u : 0u);
  }
}

TEST(Uninstall, ADisplayNameOfAnotherTypeIsRaisedBeforeAnythingChanges) {
  Machine m;
  m.registry.values[kRoot + "\\Ocean|DisplayName"] = {UninstallRegistry::ValueKind::Other, ""};
  try {
    m.Run();
    ADD_FAILURE() << "no error";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Invalid data type for 'DisplayName'");
  }
  EXPECT_TRUE(m.log.empty());
  EXPECT_TRUE(m.registry.keys.count(kRoot + "\\Ocean"));
}

TEST(Uninstall, AnEngineNameWithoutADotTouchesNoKey) {
  Machine m;
  m.files.files = {"C:\\Saver\\OceanXscr", "C:\\Saver\\Ocean.mpf"};
  m.registry.values[kRoot + "|DisplayName"] = {UninstallRegistry::ValueKind::String, "the whole list"};
  const auto keys = m.registry.keys;
  m.Run("C:\\Saver\\OceanXscr");
  const Log expected = {
      "Confirm [Yes/No] Are you sure you want to remove the ?",
      "Information [OK]  remove completed!!!",
      "delete file C:\\Saver\\Ocean.mpf",
      "batch C:\\Saver\\Ocean.scr by C:\\Saver\\TimeDel.bat",
  };
  EXPECT_EQ(m.log, expected);
  EXPECT_EQ(m.registry.keys, keys);
  EXPECT_EQ(m.registry.reads, 0);
}

TEST(Uninstall, NamesAreCutByCharacterInDoubleByteCodePages) {
  const LeadBytes sjis = LeadBytes::CodePage932();
  const std::string hyo = "\x95\x5C";  // a character whose second byte is "\"
  const std::string engine = "C:\\" + hyo + "\\" + hyo + ".scr";
  EXPECT_EQ(EngineBaseName(engine, sjis), hyo);
  EXPECT_EQ(PackageStem(engine, sjis), "C:\\" + hyo + "\\" + hyo);
  // Four characters off the end, not four bytes.
  EXPECT_EQ(PackageStem("C:\\a" + hyo + hyo, sjis), "C:");
  EXPECT_EQ(PackageStem("abc", sjis), "");

  Machine m;
  FakeFiles files(m.log);
  RemoveScreensaverFiles(files, "C:\\" + hyo + "\\" + hyo, sjis);
  EXPECT_EQ(m.log.back(), "batch C:\\" + hyo + "\\" + hyo + ".scr by C:\\" + hyo + "\\TimeDel.bat");
}

}  // namespace
}  // namespace pavonix
