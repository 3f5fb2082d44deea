/*
 * Runs one build on a thread started in the constructor. Run reads any pictures not read yet and
 * drops the unreadable ones, packs the package on its own or inside an installer folder, records
 * the inputs that were refused, then sets ended_ and calls finished. The progress counters,
 * checking_ and the cancel flag are atomics shared with the window's thread, while outcome_ is
 * written only on the job thread and is meant to be read once Ended is true. The destructor
 * cancels and joins, so the thread ends before the object does.
 */
#include "maker/build_job.h"

#include <exception>
#include <new>

#include "authoring/authoring_error.h"
#include "authoring/package_report.h"
#include "engine/graphics/thread_scratch.h"
#include "maker/picture_reading.h"

namespace pavonix::maker {

BuildJob::BuildJob(FileAccess& files, BuildRequest request, std::function<void()> finished)
    : files_(files), request_(std::move(request)), finished_(std::move(finished)) {
  // Started in the body, after every member it uses has been built.
  thread_ = std::thread([this] { Run(); });
}

BuildJob::~BuildJob() {
  cancelled_ = true;
  // Run sees the flag at its next cancel check, and the join waits until Run returns.
  if (thread_.joinable()) thread_.join();
}

void BuildJob::Run() {
  authoring::PackProgress progress;
  progress.cancelled = [this] { return cancelled_.load(); };
  progress.slideWritten = [this](size_t done, size_t total, const std::string&) {
    total_ = total;
    done_ = done;
  };
  try {
    // Pictures the list has not read in full are read now, as the list would.
    std::vector<bool> drop(request_.package.inputs.size(), false);
    for (size_t i : request_.unread) {
      authoring::ThrowIfCancelled(progress.cancelled);
      if (i >= drop.size()) continue;
      const std::string& path = request_.package.inputs[i];
      const PictureReading reading = ReadPicture(files_, path, {64, 48});
      if (!reading.problem.empty()) {
        drop[i] = true;
        outcome_.leftOut.emplace_back(path, reading.problem);
      }
    }
    std::vector<std::string> inputs;
    for (size_t i = 0; i < drop.size(); ++i) {
      if (!drop[i]) inputs.push_back(request_.package.inputs[i]);
    }
    // The surviving inputs replace the list, so positions in the pack result match
    // request_.package.inputs again at the refused-input loop below.
    request_.package.inputs = std::move(inputs);
    if (!request_.installer) {
      outcome_.result = authoring::Pack(files_, request_.package, progress);
    } else {
      authoring::MakeInstallerFolder(
          files_, *request_.installer,
          [&](const std::string& packagePath) {
            // A copy, so request_.package keeps its own output path.
            authoring::PackRequest package = request_.package;
            package.out = packagePath;
            outcome_.result = authoring::Pack(files_, package, progress);
            // What mpftool bundle asks of a package, asked of this one too.
            const auto report = authoring::InspectPackage(files_, packagePath);
            // The check decodes every slide again: it counts as the build's
            // second pass, and Cancel stops it as it stops the packing.
            checking_ = true;
            authoring::CheckProgress check;
            check.cancelled = progress.cancelled;
            check.slideChecked = [this](size_t done, size_t total) {
              total_ = total;
              done_ = done;
            };
            const auto problems = authoring::PackageProblems(files_, packagePath, report, check);
            // Only the first problem becomes the error.
            if (!problems.empty()) throw authoring::AuthoringError(packagePath, problems.front());
          },
          progress.cancelled);
    }
    for (size_t i = 0; i < outcome_.result.inputs.size(); ++i) {
      const authoring::InputResult& r = outcome_.result.inputs[i];
      if (r.outcome == authoring::InputOutcome::Refused) {
        outcome_.leftOut.emplace_back(request_.package.inputs[i], r.reason);
      }
    }
    outcome_.status = BuildOutcome::Status::Done;
  } catch (const authoring::AuthoringCancelled&) {
    outcome_.status = BuildOutcome::Status::Cancelled;
  } catch (const std::bad_alloc&) {
    outcome_.status = BuildOutcome::Status::Failed;
    outcome_.error = "There is not enough memory for the build.";
  } catch (const std::exception& e) {
    outcome_.status = BuildOutcome::Status::Failed;
    outcome_.error = e.what();
  }
  // Released on every path, including cancel and failure.
  ReleaseThreadScratch();
  // Set before finished_ runs, so the callback already sees Ended true.
  ended_ = true;
  if (finished_) finished_();
}

}  // namespace pavonix::maker
