// Opening a package on a thread of its own, so that the window stays
// responsive: every slide is decoded as the show would decode it (mpftool
// check's test), then the slides and tracks are written into a work folder.
// A large package takes a while; the window reads the progress when it likes,
// may cancel at any time, and is told once when the job has ended (finished
// runs on the job's thread).
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "authoring/package_extract.h"
#include "engine/package/file_access.h"

namespace pavonix::maker {

class OpenJob {
 public:
  enum class Status { Done, Cancelled, Refused, Failed };

  // Takes package apart into folder (which the caller made and removes when
  // the outcome is not Done).
  OpenJob(FileAccess& files, std::string package, std::string folder, std::function<void()> finished);
  ~OpenJob();  // cancels and waits
  OpenJob(const OpenJob&) = delete;
  OpenJob& operator=(const OpenJob&) = delete;

  void Cancel() { cancelled_ = true; }
  bool CancelRequested() const { return cancelled_; }
  bool Ended() const { return ended_; }
  // Slides checked so far and in all (0 until the package has been read).
  size_t Done() const { return done_; }
  size_t Total() const { return total_; }
  const std::string& Package() const { return package_; }
  const std::string& Folder() const { return folder_; }

  // Once Ended: how it ended, and what came of it.
  Status Outcome() const { return status_; }
  const std::string& Error() const { return error_; }  // Failed
  const std::vector<std::string>& Problems() const { return problems_; }  // Refused: mpftool check's lines
  authoring::ExtractedPackage& Extracted() { return extracted_; }  // Done

 private:
  void Run();

  FileAccess& files_;
  std::string package_;
  std::string folder_;
  std::function<void()> finished_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> ended_{false};
  std::atomic<size_t> done_{0};
  std::atomic<size_t> total_{0};
  Status status_ = Status::Done;
  std::string error_;
  std::vector<std::string> problems_;
  authoring::ExtractedPackage extracted_;
  std::thread thread_;
};

}  // namespace pavonix::maker
