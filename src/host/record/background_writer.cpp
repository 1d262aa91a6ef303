/*
 * Passes blocks from the calling thread to one worker through a queue guarded by mutex_. Push
 * waits for room and adds a block; Run takes blocks out in order, writes them and keeps some
 * emptied buffers for TakeBuffer. Close sets closing_, waits for done_ and joins the worker. Both
 * sides wait on changed_, so every change wakes all waiters.
 */
#include "host/record/background_writer.h"

namespace host {
namespace {

constexpr size_t kSpareBuffers = 4;
constexpr std::chrono::milliseconds kWaitPoll{10};

}  // namespace

// thread_ is the last member declared, so the other members are ready when Run starts.
BackgroundWriter::BackgroundWriter(std::function<bool(const void*, size_t)> write, size_t max_queued_bytes,
                                   std::function<void()> while_waiting)
    : write_(std::move(write)),
      max_queued_bytes_(max_queued_bytes),
      while_waiting_(std::move(while_waiting)),
      thread_([this] { Run(); }) {}

BackgroundWriter::~BackgroundWriter() { Close(); }

template <typename Ready>
void BackgroundWriter::WaitUntil(std::unique_lock<std::mutex>& lock, Ready ready) {
  if (!while_waiting_) {
    changed_.wait(lock, ready);
    return;
  }
  while (!changed_.wait_for(lock, kWaitPoll, ready)) {
    // The callback runs without the mutex, so the worker can finish a block meanwhile.
    lock.unlock();
    while_waiting_();
    lock.lock();
  }
}

std::vector<uint8_t> BackgroundWriter::TakeBuffer() {
  std::lock_guard lock(mutex_);
  if (spare_.empty()) return {};
  std::vector<uint8_t> b = std::move(spare_.back());
  spare_.pop_back();
  // Clearing drops the bytes but keeps the capacity, which saves a new allocation.
  b.clear();
  return b;
}

bool BackgroundWriter::Push(std::vector<uint8_t> block) {
  std::unique_lock lock(mutex_);
  // One block always fits, however big, so that the queue cannot stall.
  WaitUntil(lock, [&] { return failed_ || queue_.empty() || queued_bytes_ + block.size() <= max_queued_bytes_; });
  if (failed_) return false;
  queued_bytes_ += block.size();
  queue_.push_back(std::move(block));
  changed_.notify_all();
  return true;
}

bool BackgroundWriter::Close() {
  std::unique_lock lock(mutex_);
  closing_ = true;
  changed_.notify_all();
  WaitUntil(lock, [&] { return done_; });
  lock.unlock();
  if (thread_.joinable()) thread_.join();
  lock.lock();
  return !failed_;
}

bool BackgroundWriter::failed() {
  std::lock_guard lock(mutex_);
  return failed_;
}

void BackgroundWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return closing_ || !queue_.empty(); });
    if (queue_.empty()) break;  // closing, and all written
    std::vector<uint8_t> block = std::move(queue_.front());
    queue_.pop_front();
    // After a failure the remaining blocks are taken out unwritten, so Close still comes to an
    // end.
    const bool skip = failed_;
    lock.unlock();
    const bool ok = skip || write_(block.data(), block.size());
    lock.lock();
    // Subtracted only after the write, so the block being written still counts towards the limit.
    queued_bytes_ -= block.size();
    if (!ok) failed_ = true;
    if (spare_.size() < kSpareBuffers) spare_.push_back(std::move(block));
    changed_.notify_all();
  }
  done_ = true;
  changed_.notify_all();
}

}  // namespace host
