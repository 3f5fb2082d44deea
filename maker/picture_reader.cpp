/*
 * Reads pictures on a pool of worker threads that share three queues under one mutex: previews
 * first, then glances, then full reads, each added picture getting one glance and one full job.
 * Workers post results to a list that TakeResults empties. Outstanding counts pictures whose full
 * read has not ended, and Forget drops the queued jobs of the given ids.
 */
#include "maker/picture_reader.h"

#include <exception>
#include <new>
#include <utility>

#include "engine/graphics/thread_scratch.h"
#include "engine/package/errors.h"

namespace pavonix::maker {

PictureReader::PictureReader(FileAccess& files, PictureSize box, unsigned threads,
                             std::function<void()> resultsReady, std::function<void()> threadStart)
    : files_(files), box_(box), resultsReady_(std::move(resultsReady)), threadStart_(std::move(threadStart)) {
  // At least one worker, even when threads is 0.
  for (unsigned i = 0; i < std::max(threads, 1u); ++i) threads_.emplace_back([this] { Work(); });
}

PictureReader::~PictureReader() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void PictureReader::SetThumbnailSize(PictureSize box) {
  std::lock_guard lock(mutex_);
  box_ = box;
}

void PictureReader::Add(const std::vector<std::pair<uint64_t, std::string>>& pictures) {
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, path] : pictures) {
      // A picture forgotten earlier and added again is read again.
      forgotten_.erase(id);
      glances_.push_back({id, path, Stage::Glance, box_});
      fulls_.push_back({id, path, Stage::Full, box_});
      ++outstanding_;
    }
  }
  wake_.notify_all();
}

uint64_t PictureReader::SetPreviews(const std::vector<PreviewPicture>& pictures, PictureSize box,
                                    const authoring::SlideOptions& slides) {
  const auto shared = std::make_shared<const authoring::SlideOptions>(slides);
  uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    // Each call replaces all waiting previews and starts a new generation; a preview finished
    // after a later call is thrown away, so only the latest request reaches the results.
    generation = ++previewGeneration_;
    previews_.clear();
    for (const PreviewPicture& p : pictures) {
      previews_.push_back({p.id, p.path, Stage::Preview, box, generation, p.partner, shared});
    }
  }
  wake_.notify_all();
  return generation;
}

uint64_t PictureReader::SetPreviews(const std::vector<PreviewPicture>& pictures, PictureSize box, bool upright) {
  authoring::SlideOptions slides;
  slides.upright = upright;
  return SetPreviews(pictures, box, slides);
}

void PictureReader::Forget(const std::vector<uint64_t>& ids) {
  std::lock_guard lock(mutex_);
  for (uint64_t id : ids) forgotten_.insert(id);
}

void PictureReader::Pause(bool paused) {
  {
    std::lock_guard lock(mutex_);
    paused_ = paused;
  }
  wake_.notify_all();
}

std::vector<PictureReader::Result> PictureReader::TakeResults() {
  std::lock_guard lock(mutex_);
  return std::exchange(results_, {});
}

size_t PictureReader::Outstanding() const {
  std::lock_guard lock(mutex_);
  return outstanding_;
}

void PictureReader::Work() {
  if (threadStart_) threadStart_();
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] {
        // Pause holds the workers between jobs, but stop still wakes them.
        return stop_ || (!paused_ && (!previews_.empty() || !glances_.empty() || !fulls_.empty()));
      });
      if (stop_) break;
      std::deque<Job>& queue = !previews_.empty() ? previews_ : !glances_.empty() ? glances_ : fulls_;
      job = std::move(queue.front());
      queue.pop_front();
      if (forgotten_.count(job.id) != 0) {
        // A forgotten picture's full job still counts it off, so Outstanding can reach zero.
        if (job.stage == Stage::Full) --outstanding_;
        continue;
      }
    }
    Result result;
    result.id = job.id;
    result.stage = job.stage;
    result.generation = job.generation;
    result.box = job.box;
    try {
      switch (job.stage) {
        case Stage::Glance: result.reading = GlanceAtPicture(files_, job.path, job.box); break;
        case Stage::Full: result.reading = ReadPicture(files_, job.path, job.box); break;
        case Stage::Preview:
          result.preview = SlideForPreview(files_, job.path, job.partner, job.box, *job.slides);
          break;
      }
    } catch (const std::exception& e) {
      // A failed read still gives a result, with the error as its problem, so the window learns of
      // it.
      result.reading.problem = e.what();
    }
    bool first = false;
    {
      std::lock_guard lock(mutex_);
      if (job.stage == Stage::Full) --outstanding_;
      // A preview asked for again meanwhile (another slide, another setting) is stale.
      if (job.stage == Stage::Preview && job.generation != previewGeneration_) continue;
      // resultsReady runs only when the list goes from empty to not empty, outside the lock, so
      // one call announces a batch until TakeResults empties it.
      first = results_.empty();
      results_.push_back(std::move(result));
    }
    if (first && resultsReady_) resultsReady_();
  }
  ReleaseThreadScratch();
}

}  // namespace pavonix::maker
