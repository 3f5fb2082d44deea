// The settings dialog's fixtures: a fake dialog, an in-memory package whose
// writes can be refused, and fake rights whose elevated instance runs the real
// elevated write over the same files.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/package/memory_file_access.h"
#include "engine/settings/elevated_write.h"
#include "engine/settings/saver_config.h"
#include "engine/system/arguments.h"

namespace pavonix::settings_test {

using Bytes = std::vector<uint8_t>;

inline const std::string kEngine = "C:\\Saver\\Ocean.scr";
inline const std::string kPackage = "C:\\Saver\\Ocean.mpf";

// The file access of the tests, counting the opens for writing.  A path in
// denied refuses them, as the system folder refuses a process without
// administrator rights.
class CountingFiles final : public FileAccess {
 public:
  bool Exists(const std::string& path) override { return memory.Exists(path); }
  std::unique_ptr<FileHandle> OpenRead(const std::string& path, FileShare share) override {
    return memory.OpenRead(path, share);
  }
  std::unique_ptr<FileHandle> Create(const std::string& path) override { return memory.Create(path); }
  std::unique_ptr<FileHandle> OpenReadWrite(const std::string& path, FileShare share) override {
    ++writeOpens;
    if (denied.count(path)) return nullptr;
    return memory.OpenReadWrite(path, share);
  }

  MemoryFileAccess memory;
  int writeOpens = 0;
  std::set<std::string> denied;
};

// The dialog's controls in their design state.
struct FakeView final : SaverConfigView {
  void SetSkinActive(bool active) override { skin = active; }
  void ShowSettingsTab() override { settingsTab = true; }
  std::string IntervalText() override { return text; }
  void SetIntervalText(const std::string& t) override {
    text = t;
    if (form != nullptr) form->EDIntervalChange();
  }
  bool RadioChecked(ConfigRadio radio) override { return checked[radio]; }
  void CheckRadio(ConfigRadio radio) override {
    for (const ConfigRadio r : RadioGroupOf(radio)) checked[r] = r == radio;
  }
  void SetOptionsEnabled(bool enabled) override { optionsEnabled = enabled; }
  bool ApplyEnabled() override { return apply; }
  void SetApplyEnabled(bool enabled) override { apply = enabled; }
  void CloseForm() override { ++closes; }
  void SetShield(bool shown) override { shield = shown; }
  void ExecuteShell(ShellOwner owner, const std::string& operation, const std::string& file,
                    const std::string& parameters) override {
    shell.push_back({owner, operation, file, parameters});
  }

  // What a click on a radio button does: check it, then tell the form.
  void Click(ConfigRadio radio) {
    CheckRadio(radio);
    form->rbNormalizeClick(RadioName(radio));
  }
  // What typing does.
  void Type(const std::string& t) { SetIntervalText(t); }

  struct ShellCall {
    ShellOwner owner;
    std::string operation, file, parameters;
  };
  TSaverConfigForm* form = nullptr;
  bool skin = false;
  bool settingsTab = false;
  std::string text = "5";
  std::map<ConfigRadio, bool> checked = {{ConfigRadio::Normalize, true},
                                         {ConfigRadio::Randomize, false},
                                         {ConfigRadio::SoundOn, true},
                                         {ConfigRadio::SoundOff, false},
                                         {ConfigRadio::MonitorsEach, true},
                                         {ConfigRadio::MonitorsSame, false},
                                         {ConfigRadio::MonitorsPrimary, false},
                                         {ConfigRadio::ContinueOn, true},
                                         {ConfigRadio::ContinueOff, false}};
  bool optionsEnabled = true;
  bool apply = false;
  bool shield = false;
  int closes = 0;
  std::vector<ShellCall> shell;
};

// The process's rights.  The elevated instance, when the prompt is accepted,
// is the real write (RunWriteSettings) on the command line the dialog built,
// over the same files but with the rights to write them.
struct FakeRights final : PackageWriteRights {
  explicit FakeRights(MemoryFileAccess& files) : elevatedFiles(files) {}
  Elevation ProcessElevation() override { return elevation; }
  bool WriteDenied(const std::string& path) override { return denied.count(path) > 0; }
  ElevatedRun WriteElevated(const std::string& packagePath, const PackageHeader& header) override {
    const std::string parameters = JoinArguments(SettingsHandoverArguments(packagePath, header));
    commandLines.push_back(parameters);
    if (prompt != ElevatedRun::Outcome::Finished) return {prompt, 0, {}};
    if (exitCode) return {prompt, *exitCode, {}};
    SaverComm comm(elevatedFiles);
    return {prompt, RunWriteSettings(SplitCommandLine("\"" + kEngine + "\" " + parameters), comm, kEngine, {}), {}};
  }

  MemoryFileAccess& elevatedFiles;
  // A machine under User Account Control where nothing is refused.
  Elevation elevation = Elevation::Limited;
  std::set<std::string> denied;
  ElevatedRun::Outcome prompt = ElevatedRun::Outcome::Finished;
  std::optional<int> exitCode;  // set: the instance ends so, whatever it was asked
  std::vector<std::string> commandLines;
};

// A package of 300 bytes: the header with the three settings, every other
// header byte and the bytes after it numbered, so that any stray write shows.
inline Bytes PackageBytes(uint16_t interval, uint16_t randomOrder, uint8_t soundOff) {
  Bytes bytes(300);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  PackageHeader header;
  std::copy(bytes.begin(), bytes.begin() + kHeaderSize, header.bytes.begin());
  header.SetInterval(interval);
  header.SetRandomOrder(randomOrder);
  header.SetSoundOff(soundOff);
  std::copy(header.bytes.begin(), header.bytes.end(), bytes.begin());
  return bytes;
}

struct Dialog {
  explicit Dialog(std::optional<Bytes> package = PackageBytes(12, 1, 0)) {
    if (package) files.memory.SetFile(kPackage, *package);
    view.form = &form;
  }
  void Create() { form.FormCreate(); }
  Bytes File() const { return files.memory.File(kPackage).value_or(Bytes{}); }
  // The package lies where this process may not write it.
  void DenyWrites() {
    files.denied.insert(kPackage);
    rights.denied.insert(kPackage);
  }

  CountingFiles files;
  SaverComm comm{files};
  FakeView view;
  FakeRights rights{files.memory};
  TSaverConfigForm form{view, comm, kEngine, rights};
};

}  // namespace pavonix::settings_test
