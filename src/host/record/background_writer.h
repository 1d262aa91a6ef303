// Writes byte blocks to a sink (the pipe to ffmpeg) from a thread of its
// own, a few blocks behind the emulation: the show goes on computing the
// next frames while the encoder takes the last ones, instead of the two
// taking turns. The queue is bounded, so a slow encoder slows the run down
// rather than filling memory. The bytes and their order are those pushed.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

class BackgroundWriter {
 public:
  // `write` returns false when the sink has failed; nothing more is written.
  // While Push or Close waits for the sink, `while_waiting` is called every
  // few milliseconds on the waiting thread (it may end the sink, so that
  // its write fails and the wait ends).
  BackgroundWriter(std::function<bool(const void*, size_t)> write, size_t max_queued_bytes,
                   std::function<void()> while_waiting = {});
  ~BackgroundWriter();  // as Close
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // An empty buffer to fill, reusing the memory of blocks already written.
  std::vector<uint8_t> TakeBuffer();
  // Queues `block`, waiting while the queue is full. False once a write has
  // failed (the block is dropped).
  bool Push(std::vector<uint8_t> block);
  // Writes what is queued and ends the thread. False when a write failed.
  bool Close();
  bool failed();

 private:
  void Run();
  // Waits on `lock` until `ready`, calling while_waiting_ between looks.
  template <typename Ready>
  void WaitUntil(std::unique_lock<std::mutex>& lock, Ready ready);

  std::function<bool(const void*, size_t)> write_;
  size_t max_queued_bytes_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<uint8_t>> queue_;
  std::vector<std::vector<uint8_t>> spare_;
  size_t queued_bytes_ = 0;
  bool closing_ = false;
  bool done_ = false;  // the thread has written or dropped everything
  bool failed_ = false;
  std::function<void()> while_waiting_;
  std::thread thread_;
};

}  // namespace host
