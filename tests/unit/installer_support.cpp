/*
 * Fakes for the installer's system calls and window, so tests can run the installer form without
 * touching Windows. FakeInstallerSystem keeps files in a MemoryFileAccess and registry keys in
 * nested maps, and stores each request in a vector a test can read. It also appends a line to the
 * shared journal, which keeps the order of all calls. Public flags such as keyCreationFails,
 * valueThatFails or batchWriteFails make single calls fail. FakeView writes its progress and close
 * events into the same journal. InstallerFixture wires both into a TMainForm over a prepared
 * C:\Setup folder.
 */
#include "tests/unit/installer_support.h"

#include <algorithm>

namespace pavonix::test {

// Copies each char of the text as one byte, in order; an empty string gives an empty vector.
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

namespace {

// Registry key writer handed out by CreateKey. It writes straight into the system's map for that
// key and journals each value it stores.
class FakeKey : public RegistryKeyWriter {
 public:
  FakeKey(FakeInstallerSystem& system, std::map<std::string, std::string>& key) : system_(system), key_(key) {}
  bool SetString(const std::string& name, const std::string& value) override {
    // A refused value is neither stored nor journaled, so the journal lists only values that were
    // really set.
    if (name == system_.valueThatFails) return false;
    key_[name] = value;
    system_.journal.push_back("value " + name + "=" + value);
    return true;
  }

 private:
  FakeInstallerSystem& system_;
  // Refers to an element of a std::map, which stays valid when other keys are inserted later. A
  // writer therefore works for as long as its FakeInstallerSystem lives.
  std::map<std::string, std::string>& key_;
};

}  // namespace

bool FakeInstallerSystem::RemoveFile(const std::string& path) {
  // Journaled before any check, so attempts on missing or open files appear in the journal as
  // well.
  journal.push_back("delete " + path);
  // The existence check comes first: a missing file returns false without any open attempt.
  if (!files.Exists(path)) return false;
  // A file that is open stays, as on Windows: an exclusive open tells.
  if (!files.OpenRead(path, FileShare::ReadWrite)) return false;
  files.Remove(path);
  return true;
}

std::string FakeInstallerSystem::ShortPath(const std::string& path) {
  const auto found = shortPaths.find(path);
  // A mapped short path is given only while its file still exists. After RemoveFile the same path
  // yields "".
  return found != shortPaths.end() && files.Exists(path) ? found->second : std::string();
}

bool FakeInstallerSystem::CreateFolder(const std::string& path) {
  // Journaled even when folderCreationFails is set; in that case the path is not added to folders.
  journal.push_back("folder " + path);
  if (folderCreationFails) return false;
  folders.push_back(path);
  return true;
}

std::unique_ptr<RegistryKeyWriter> FakeInstallerSystem::CreateKey(RegistryRoot root, const std::string& path) {
  // The journal prefix tells the two roots apart; any root other than CurrentUser counts as the
  // machine registry.
  journal.push_back((root == RegistryRoot::CurrentUser ? "user key " : "key ") + path);
  if (keyCreationFails) return nullptr;
  // operator[] creates an empty entry for the path if it is new. A key that was created but never
  // written still shows up in the registry map.
  return std::make_unique<FakeKey>(*this, (root == RegistryRoot::CurrentUser ? userRegistry : registry)[path]);
}

bool FakeInstallerSystem::CreateShortcuts(const std::string& folderName,
                                          const std::vector<StartMenuShortcut>& list, const std::string& enginePath) {
  journal.push_back("shortcuts " + folderName);
  if (shortcutsFail) return false;
  shortcuts.push_back({folderName, list, enginePath});
  return true;
}

ElevatedRun FakeInstallerSystem::RunElevated(const std::string& parameters) {
  journal.push_back("runas " + parameters);
  elevatedStarts.push_back(parameters);
  // Any outcome other than Finished returns at once with exit code 0 and the text "the prompt",
  // and elevatedInstance is not called.
  if (prompt != ElevatedRun::Outcome::Finished) return {prompt, 0, "the prompt"};
  // Without an elevatedInstance function the run finishes with exit code 0.
  return {ElevatedRun::Outcome::Finished, elevatedInstance ? elevatedInstance(parameters) : 0, {}};
}

std::string FakeInstallerSystem::TemporaryFilePath(const std::string& prefix) {
  // Returns the same fixed path each time for a given prefix: "abc" gives ...\Temp\abc1.txt on
  // every call.
  return "C:\\Users\\Ann Lee\\Temp\\" + prefix + "1.txt";
}

void FakeInstallerSystem::WriteDesktopSetting(const std::string& name, const std::string& value) {
  desktop[name] = value;
  journal.push_back("desktop " + name + "=" + value);
}

void FakeInstallerSystem::WriteWinIniString(const std::string& section, const std::string& key,
                                            const std::string& value) {
  // Uses the literal file name "WIN.INI", so tests can check both profile write calls through the
  // same profileWrites vector.
  profileWrites.push_back({"WIN.INI", section, key, value});
  journal.push_back("profile WIN.INI " + key + "=" + value);
}

void FakeInstallerSystem::WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                                         const std::string& file) {
  profileWrites.push_back({file, section, key, value});
  journal.push_back("profile " + file + " " + key + "=" + value);
}

void FakeInstallerSystem::SetScreensaverActive(bool active) {
  screensaverActive = active;
  journal.push_back("active");
}

void FakeInstallerSystem::OpenProgram(ShellOwner owner, const std::string& file, const std::string& parameters,
                                      ShowCommand show) {
  programStarts.push_back({owner, file, parameters, show});
  journal.push_back("start " + file + " " + parameters);
}

void FakeInstallerSystem::StartDeleteBatch(const std::string& target, const std::string& batchPath) {
  // Throws before anything is recorded, so a failed batch leaves neither a batches entry nor a
  // journal line.
  if (batchWriteFails) throw std::runtime_error("I/O error 5");
  batches.push_back({target, batchPath});
  journal.push_back("batch " + target);
}

void FakeInstallerSystem::Pause(int32_t ms) {
  pauses.push_back(ms);
  journal.push_back("pause " + std::to_string(ms));
}

MessageResult FakeInstallerSystem::Show(const std::string& text, MessageKind kind, MessageButtons buttons) {
  dialogs.push_back({text, kind, buttons});
  journal.push_back("dialog " + text);
  // The dialog is recorded before onDialog runs, so the callback gets dialogs.back() and a journal
  // that already holds this dialog.
  if (onDialog) onDialog(dialogs.back());
  // Answers as a user who always agrees: Yes for YesNo boxes, Ok for every other button set.
  return buttons == MessageButtons::YesNo ? MessageResult::Yes : MessageResult::Ok;
}

std::optional<std::string> FakeInstallerSystem::FileText(const std::string& path) const {
  const auto bytes = files.File(path);
  // A path with no file gives nullopt, so a test can tell a missing file from an empty one (which
  // gives "").
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

void FakeView::SetProgress(int position) {
  // Stores and journals the clamped value: 150 becomes 100 and -5 becomes 0. Progress() then
  // returns what was stored.
  progress = std::clamp(position, 0, 100);
  // A FakeView made without a journal pointer records nothing.
  if (journal_) journal_->push_back("progress " + std::to_string(progress));
}

void FakeView::Close() {
  closed = true;
  if (journal_) journal_->push_back("close");
}

// Builds the folder but does not call FormCreate; a test calls Create() once its own settings are
// in place.
InstallerFixture::InstallerFixture() {
  engine = BytesOf("MZ engine bytes");
  // The 15 bytes of text are padded to 100000 bytes with 0x5A.
  engine.resize(100000, 0x5A);  // more than one copy chunk
  package = BytesOf("MPF package bytes");
  system.files.SetFile("C:\\Setup\\corvessa.exe", BytesOf("MZ installer"));
  system.files.SetFile("C:\\Setup\\pavonix.exe", engine);
  system.files.SetFile("C:\\Setup\\pavonix.mpf", package);
  system.files.SetFile("C:\\Setup\\Install.txt", BytesOf("Welcome\r\n"));
  // Comes last, so a default setup.inf exists; a test can call SetupInf again to replace it.
  SetupInf("Ocean Waves.scr");
}

void InstallerFixture::SetupInf(const std::string& firstLine) {
  // CRLF line ends, with a second line after the given first one.
  system.files.SetFile("C:\\Setup\\setup.inf", BytesOf(firstLine + "\r\nSecond Line.scr\r\n"));
}

}  // namespace pavonix::test
