// The threads that read the pictures of the Maker's list behind its back, so
// that a folder of 500 photos lists at once and its thumbnails come as they are
// made.
//
// Every picture is glanced at first (GlanceAtPicture), all of them before any
// full read, so that sizes, dates and the stored thumbnails arrive within
// moments; the full reads (ReadPicture) follow.  Pictures for the preview go
// before both.  Results wait in a queue that the window takes from when told
// (resultsReady runs on a reader thread, once for each batch that the window
// has not yet taken).
//
// Threads: Add, Forget, Pause and TakeResults come from the window's thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/graphics/bitmap.h"
#include "engine/package/file_access.h"
#include "maker/picture_reading.h"

namespace pavonix::maker {

class PictureReader {
 public:
  enum class Stage { Glance, Full, Preview };

  struct Result {
    uint64_t id = 0;
    Stage stage = Stage::Glance;
    PictureReading reading;
    Bitmap preview;           // Stage::Preview
    uint64_t generation = 0;  // Stage::Preview: of the SetPreviews call that asked for it
    PictureSize box;          // the box the thumbnail or preview was made for
  };

  // box: the thumbnails' size.  threadStart runs first on every reader thread
  // (the window lowers their priority there).
  PictureReader(FileAccess& files, PictureSize box, unsigned threads, std::function<void()> resultsReady,
                std::function<void()> threadStart = {});
  ~PictureReader();
  PictureReader(const PictureReader&) = delete;
  PictureReader& operator=(const PictureReader&) = delete;

  // The thumbnails' size for the work queued from now on.
  void SetThumbnailSize(PictureSize box);
  // Queues a glance and a full read of each picture.
  void Add(const std::vector<std::pair<uint64_t, std::string>>& pictures);
  // The pictures for the preview pane (id and path), decoded to cover box, in
  // place of those asked for before: their work that has not started is
  // dropped, and a result of theirs being made when this is called is not
  // handed out.  Gives the generation that the new results carry.
  // Each is the slide as the build makes it with slides (SlideForPreview; a
  // partner shares the slide).
  struct PreviewPicture {
    uint64_t id = 0;
    std::string path;
    std::string partner;
  };
  uint64_t SetPreviews(const std::vector<PreviewPicture>& pictures, PictureSize box,
                       const authoring::SlideOptions& slides);
  // The pictures alone, turned upright or not.
  uint64_t SetPreviews(const std::vector<PreviewPicture>& pictures, PictureSize box, bool upright);
  // Work for these pictures that has not started is dropped.
  void Forget(const std::vector<uint64_t>& ids);
  // While paused, no new work starts (a build has the processors then).
  void Pause(bool paused);
  std::vector<Result> TakeResults();
  // Pictures whose full read has not ended.
  size_t Outstanding() const;

 private:
  struct Job {
    uint64_t id;
    std::string path;
    Stage stage;
    PictureSize box;
    uint64_t generation = 0;
    std::string partner;
    std::shared_ptr<const authoring::SlideOptions> slides;
  };
  void Work();

  FileAccess& files_;
  PictureSize box_;
  std::function<void()> resultsReady_;
  std::function<void()> threadStart_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> previews_, glances_, fulls_;
  std::set<uint64_t> forgotten_;
  std::vector<Result> results_;
  size_t outstanding_ = 0;
  uint64_t previewGeneration_ = 0;
  bool paused_ = false;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace pavonix::maker
