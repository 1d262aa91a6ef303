/*
 * Moves slow writes off the caller's thread: Push queues blocks, and Run passes them to write_ one
 * by one in order. mutex_ guards the shared state, and changed_ wakes both a Push waiting for room
 * and a Run waiting for work.
 */
#include "host/background_writer.h"

namespace host {
namespace {

constexpr size_t kSpareBuffers = 4;

}  // namespace

BackgroundWriter::BackgroundWriter(std::function<bool(const void*, size_t)> write, size_t max_queued_bytes)
    : write_(std::move(write)), max_queued_bytes_(max_queued_bytes), thread_([this] { Run(); }) {}

BackgroundWriter::~BackgroundWriter() { Close(); }

std::vector<uint8_t> BackgroundWriter::TakeBuffer() {
  std::lock_guard lock(mutex_);
  if (spare_.empty()) return {};
  std::vector<uint8_t> b = std::move(spare_.back());
  spare_.pop_back();
  b.clear();
  return b;
}

bool BackgroundWriter::Push(std::vector<uint8_t> block) {
  std::unique_lock lock(mutex_);
  // One block always fits, however big, so that the queue cannot stall.
  changed_.wait(lock, [&] { return failed_ || queue_.empty() || queued_bytes_ + block.size() <= max_queued_bytes_; });
  if (failed_) return false;
  queued_bytes_ += block.size();
  queue_.push_back(std::move(block));
  changed_.notify_all();
  return true;
}

bool BackgroundWriter::Close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    changed_.notify_all();
  }
  // Blocks still queued are written before the thread ends. A second Close finds nothing to join
  // and returns the same result.
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  return !failed_;
}

void BackgroundWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return closing_ || !queue_.empty(); });
    if (queue_.empty()) return;  // closing, and all written
    std::vector<uint8_t> block = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    // Runs unlocked so that Push and TakeBuffer need not wait for the write. After a failure the
    // remaining blocks are dropped unwritten, which lets the queue drain and Close return.
    const bool ok = failed_ || write_(block.data(), block.size());
    lock.lock();
    // A block counts against the limit until it is written, and its size must be read before the
    // move below empties it.
    queued_bytes_ -= block.size();
    if (!ok) failed_ = true;
    if (spare_.size() < kSpareBuffers) spare_.push_back(std::move(block));
    changed_.notify_all();
  }
}

}  // namespace host
