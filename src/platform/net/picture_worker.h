#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/assets/picture_codec.h"
#include "platform/core/engine_system.h"
#include "platform/core/fwd.h"
#include "platform/core/routine.h"

namespace pb {

// One picture from outside on its way through the worker. Its results are
// set on the frame loop (in the worker's poll), so routines see it finish in
// frame order.
class PictureJob {
 public:
  PictureJob(const PictureJob&) = delete;
  PictureJob& operator=(const PictureJob&) = delete;

  // Decoded, refused, or dropped for taking too long.
  bool done() const { return done_; }
  // The picture; nothing when it did not decode (why() says why).
  const std::optional<Image>& image() const { return image_; }
  // The picture as the Base64 text of its PNG bytes, as the banner cache
  // keeps it; only when asked for and the picture decoded.
  const std::string& cacheText() const { return cacheText_; }
  const std::string& why() const { return why_; }

 private:
  friend class PictureWorker;
  PictureJob() = default;

  // Set by the frame loop before the job is queued, read by the worker.
  std::vector<std::uint8_t> bytes_;
  std::string base64_;  // bytes still as Base64 text (a cached picture)
  std::string what_;
  bool wantCacheText_ = false;
  std::chrono::steady_clock::time_point asked_;
  bool cancelled_ = false;  // under the worker's lock: dropped, not to be started
  // Written by the worker under the worker's lock.
  bool finished_ = false;
  std::optional<Image> decoded_;
  std::string encoded_;
  std::string problem_;
  // The frame loop's view.
  bool done_ = false;
  std::optional<Image> image_;
  std::string cacheText_;
  std::string why_;
};

// Decodes pictures from outside (the banner) on a thread of its own, so no
// frame waits on one (engine service); in the browser build, which has no
// threads, on the frame loop in the poll after each was asked for. The work
// per picture is bounded by decodePicture's checks; a picture not decoded within the time budget is
// dropped with a log line, and the thread goes on to the next when it is
// done with it. The thread starts with the first picture and ends with the
// engine.
class PictureWorker : public EngineSystem {
 public:
  static constexpr double kBudgetSeconds = 5.0;

  explicit PictureWorker(Engine& engine);
  ~PictureWorker() override;

  // Decodes the bytes; `what` names the picture in the log. With
  // `cacheText` the job also brings the picture's cache text.
  std::shared_ptr<PictureJob> decode(std::vector<std::uint8_t> bytes, std::string what,
                                     bool cacheText = false);
  // The same for a picture kept as Base64 text.
  std::shared_ptr<PictureJob> decodeBase64(std::string text, std::string what);

  // Hands finished pictures to their jobs and drops those over the budget.
  void poll();
  void inputPhase() override { poll(); }
  // Scripted runs and recordings: each poll waits for every picture asked
  // for, at most `atMost` seconds (each picture still within the budget), so
  // a run sees each picture in the frame after it was asked.
  void setWaitEachPoll(bool wait,
                       double atMost = std::numeric_limits<double>::infinity()) {
    waitEachPoll_ = wait;
    waitAtMost_ = atMost;
  }
  void setBudget(double seconds) { budget_ = seconds; }
  std::size_t pending() const { return jobs_.size(); }
  // While pictures are on their way the worker is polled every frame.
  double nextChangeIn() const override { return jobs_.empty() ? Component::kNoChangeDue : 0.0; }

 private:
  std::shared_ptr<PictureJob> ask(std::shared_ptr<PictureJob> job);
  void work();
  void decodeJob(PictureJob& job, std::unique_lock<std::mutex>& lock);
  void decodeQueued();
  void drop(PictureJob& job, const std::string& why);

  Engine& engine_;
  double budget_ = kBudgetSeconds;
  bool waitEachPoll_ = false;
  double waitAtMost_ = std::numeric_limits<double>::infinity();
  // Jobs asked for and not handed over yet (frame loop only).
  std::vector<std::shared_ptr<PictureJob>> jobs_;
  std::mutex mutex_;
  std::condition_variable wake_;      // the worker: a job or the end
  std::condition_variable finished_;  // the frame loop: a job finished
  std::deque<std::shared_ptr<PictureJob>> queue_;
  bool stopping_ = false;
  bool started_ = false;  // the decoders set up (and the thread started, where there is one)
  std::thread thread_;
};

// In a routine: `co_await untilDone(job);` resumes in the first frame in
// which the picture is decoded, refused or dropped.
inline detail::WaitAwaiter untilDone(std::shared_ptr<PictureJob> job) {
  return untilPolled([job] { return !job || job->done(); });
}

}  // namespace pb
