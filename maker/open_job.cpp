/*
 * Runs ExtractPackage on a thread the constructor starts, turning each way it can end into a
 * Status with its message or problems. The progress callback stores Done and Total for the window
 * to poll, and the outcome is read once Ended is true.
 */
#include "maker/open_job.h"

#include <exception>
#include <new>
#include <utility>

#include "engine/graphics/thread_scratch.h"

namespace pavonix::maker {

OpenJob::OpenJob(FileAccess& files, std::string package, std::string folder, std::function<void()> finished)
    : files_(files), package_(std::move(package)), folder_(std::move(folder)), finished_(std::move(finished)) {
  thread_ = std::thread([this] { Run(); });
}

OpenJob::~OpenJob() {
  // Cancelling first lets the extraction stop at its next check, so the join does not wait for the
  // whole package.
  cancelled_ = true;
  if (thread_.joinable()) thread_.join();
}

void OpenJob::Run() {
  authoring::CheckProgress progress;
  progress.cancelled = [this] { return cancelled_.load(); };
  progress.slideChecked = [this](size_t done, size_t total) {
    total_ = total;
    done_ = done;
  };
  try {
    extracted_ = authoring::ExtractPackage(files_, package_, folder_, progress);
    status_ = Status::Done;
  } catch (const authoring::AuthoringCancelled&) {
    status_ = Status::Cancelled;
  } catch (const authoring::PackageRefused& e) {
    status_ = Status::Refused;
    problems_ = e.Problems();
  } catch (const std::bad_alloc&) {
    status_ = Status::Failed;
    error_ = "There is not enough memory to open the package.";
  } catch (const std::exception& e) {
    status_ = Status::Failed;
    error_ = e.what();
  }
  ReleaseThreadScratch();
  ended_ = true;
  if (finished_) finished_();
}

}  // namespace pavonix::maker
