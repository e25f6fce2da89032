#include "platform/net/picture_worker.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/picture_decoder.h"
#include "platform/core/engine.h"
#include "platform/services/base64.h"
#include "platform/services/log.h"

namespace pb {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

std::string secondsText(double s) {
  double whole = std::round(s);
  return std::abs(s - whole) < 1e-9 ? std::to_string(long(whole)) : std::to_string(s);
}

}  // namespace

// The browser build has no threads: there each picture is decoded on the
// frame loop, in the poll after it was asked for.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kOwnThread = false;
#else
constexpr bool kOwnThread = true;
#endif

PictureWorker::PictureWorker(Engine& engine) : engine_(engine) {}

PictureWorker::~PictureWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& job : queue_) job->cancelled_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::shared_ptr<PictureJob> PictureWorker::decode(std::vector<std::uint8_t> bytes,
                                                  std::string what, bool cacheText) {
  std::shared_ptr<PictureJob> job(new PictureJob());
  job->bytes_ = std::move(bytes);
  job->what_ = std::move(what);
  job->wantCacheText_ = cacheText;
  return ask(std::move(job));
}

std::shared_ptr<PictureJob> PictureWorker::decodeBase64(std::string text, std::string what) {
  std::shared_ptr<PictureJob> job(new PictureJob());
  job->base64_ = std::move(text);
  job->what_ = std::move(what);
  return ask(std::move(job));
}

std::shared_ptr<PictureJob> PictureWorker::ask(std::shared_ptr<PictureJob> job) {
  job->asked_ = Clock::now();
  if (!started_) {
    started_ = true;
    // The decoders are set up here, on the frame loop, before the thread
    // decodes.
    prepareDecoders({PictureFormat::Png, PictureFormat::Jpeg});
    if (kOwnThread) thread_ = std::thread([this] { work(); });
  }
  jobs_.push_back(job);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(job);
  }
  wake_.notify_one();
  return job;
}

void PictureWorker::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) break;
    std::shared_ptr<PictureJob> job = std::move(queue_.front());
    queue_.pop_front();
    // Dropped already, or nobody waits for it any more (only the frame
    // loop's list and this hold it).
    if (job->cancelled_ || job.use_count() <= 2) {
      job->finished_ = true;
      finished_.notify_all();
      continue;
    }
    lock.unlock();
    decodeJob(*job, lock);
    finished_.notify_all();
  }
  lock.unlock();
  endDecodingThread();
}

// Decodes one job's picture with the lock let go; sets its results under it.
void PictureWorker::decodeJob(PictureJob& job, std::unique_lock<std::mutex>& lock) {
  std::optional<Image> image;
  std::string why, text;
  if (!job.base64_.empty()) {
    if (auto bytes = base64Decode(job.base64_)) job.bytes_ = std::move(*bytes);
    else
      why = "not Base64 text";
  }
  if (why.empty()) image = decodePicture(job.bytes_, &why);
  if (image && job.wantCacheText_) {
    std::vector<std::uint8_t> png = encodePng(*image);
    if (!png.empty()) text = base64Encode(png);
  }
  lock.lock();
  job.decoded_ = std::move(image);
  job.encoded_ = std::move(text);
  job.problem_ = std::move(why);
  job.finished_ = true;
}

// Without a thread of its own the worker decodes what is queued now.
void PictureWorker::decodeQueued() {
  std::unique_lock lock(mutex_);
  while (!queue_.empty()) {
    std::shared_ptr<PictureJob> job = std::move(queue_.front());
    queue_.pop_front();
    if (job->cancelled_ || job.use_count() <= 2) {
      job->finished_ = true;
      continue;
    }
    lock.unlock();
    decodeJob(*job, lock);
  }
}

void PictureWorker::drop(PictureJob& job, const std::string& why) {
  {
    std::lock_guard lock(mutex_);
    job.cancelled_ = true;
  }
  job.done_ = true;
  job.why_ = why;
  engine_.log().error("picture " + job.what_ + " dropped: " + why);
}

void PictureWorker::poll() {
  if (jobs_.empty()) return;
  if (!kOwnThread) decodeQueued();
  auto waitStart = Clock::now();
  std::unique_lock lock(mutex_);
  while (true) {
    bool waiting = false;
    for (auto& job : jobs_) {
      if (job->finished_) {
        job->done_ = true;
        job->image_ = std::move(job->decoded_);
        job->cacheText_ = std::move(job->encoded_);
        job->why_ = std::move(job->problem_);
        continue;
      }
      if (secondsSince(job->asked_) > budget_) {
        lock.unlock();
        drop(*job, "not decoded within " + secondsText(budget_) + " s");
        lock.lock();
        continue;
      }
      waiting = true;
    }
    std::erase_if(jobs_, [](const auto& job) { return job->done_; });
    if (!waiting || !waitEachPoll_) break;
    double left = waitAtMost_ - secondsSince(waitStart);
    if (left <= 0.0) {
      // Waited as long as a frame may: what is not decoded by now is dropped.
      for (auto& job : jobs_) {
        lock.unlock();
        drop(*job, "not decoded within the frame");
        lock.lock();
      }
      jobs_.clear();
      break;
    }
    double soonest = left;
    for (auto& job : jobs_) soonest = std::min(soonest, budget_ - secondsSince(job->asked_));
    finished_.wait_for(lock, std::chrono::duration<double>(std::max(0.0, soonest) + 0.001));
  }
}

}  // namespace pb
