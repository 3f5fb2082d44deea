// A build of the Maker on a thread of its own, so that the window stays
// responsive: a package (Save package, and the full-screen preview's temporary
// package) or an installer folder with its package (Make installer), through
// the authoring library that mpftool runs too.
//
// The window reads the progress whenever it likes, may cancel at any time, and
// is told once when the job has ended (finished runs on the job's thread).
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "authoring/installer_folder.h"
#include "authoring/pack.h"
#include "engine/package/file_access.h"

namespace pavonix::maker {

struct BuildRequest {
  authoring::PackRequest package;
  // Inputs (positions in package.inputs) whose pictures the list has not read
  // in full yet: they are read first, and the ones the show could not show are
  // left out, as the list would have marked them.
  std::vector<size_t> unread;
  // Set for Make installer: the folder, with the package written inside it.
  std::optional<authoring::InstallerFolderPlan> installer;
};

struct BuildOutcome {
  enum class Status { Done, Cancelled, Failed } status = Status::Done;
  std::string error;  // Failed: what went wrong, naming the file
  authoring::PackResult result;
  // The inputs left out, by path, with the reason: found unreadable before the
  // packing or refused by it.
  std::vector<std::pair<std::string, std::string>> leftOut;
};

class BuildJob {
 public:
  BuildJob(FileAccess& files, BuildRequest request, std::function<void()> finished);
  ~BuildJob();  // cancels and waits
  BuildJob(const BuildJob&) = delete;
  BuildJob& operator=(const BuildJob&) = delete;

  void Cancel() { cancelled_ = true; }
  bool CancelRequested() const { return cancelled_; }
  bool Ended() const { return ended_; }
  // Slides written so far and in all (0 until the inputs are checked).
  size_t Done() const { return done_; }
  size_t Total() const { return total_; }
  // Make installer: the package is written, and its slides are being checked.
  bool Checking() const { return checking_; }
  // The outcome, once Ended.
  const BuildOutcome& Outcome() const { return outcome_; }
  const BuildRequest& Request() const { return request_; }

 private:
  void Run();

  FileAccess& files_;
  BuildRequest request_;
  std::function<void()> finished_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> ended_{false};
  std::atomic<size_t> done_{0};
  std::atomic<size_t> total_{0};
  std::atomic<bool> checking_{false};
  BuildOutcome outcome_;
  std::thread thread_;
};

}  // namespace pavonix::maker
