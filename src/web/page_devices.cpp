/*
 * Joins the player's clock, sound, settings and viewer interfaces to the browser through the page
 * bridge. Sound is resampled and handed over at once, while end_ tracks the clock time at which
 * the queue runs out; the waiting, pausing and draining are reckoned from it. Input goes the other
 * way: events are queued as they come and delivered when the player polls. Pictures are compared
 * with the one on the canvas, and a look the page paints itself is painted from that kept copy.
 * The conversions to RGBA share one buffer, refilled before each hand-over.
 */
#include "web/page_devices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "machine/gf1_card.h"
#include "machine/keyboard.h"
#include "player/moment_link.h"
#include "player/window_title.h"
#include "web/page_bridge.h"
#include "web/page_keys.h"

namespace web {
namespace {

// `count` pixels of 0x00RRGGBB to a canvas's RGBA bytes, a pixel at a time
// as one little-endian word 0xAABBGGRR.
void ToRgba(const uint32_t* pixels, size_t count, std::vector<uint8_t>& rgba) {
  rgba.resize(count * 4);
  uint8_t* out = rgba.data();
  for (size_t i = 0; i < count; ++i, out += 4) {
    const uint32_t p = pixels[i];
    // Red and blue change places and alpha is set to opaque: 0x00112233 becomes 0xFF332211, which
    // lies in memory as 11 22 33 FF.
    const uint32_t word = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
    std::memcpy(out, &word, 4);
  }
}

void ToRgba(const machine::Frame& frame, std::vector<uint8_t>& rgba) { ToRgba(frame.pixels.data(), frame.pixels.size(), rgba); }

}  // namespace

double PageWallClock::Seconds() { return PageClock(); }

// A time already past becomes a wait of 0, which still returns to the browser.
void PageWallClock::Sleep(double seconds) { PageWait(std::max(0.0, seconds) * 1000); }

void PageSound::Play(int voices, const int16_t* left_right, size_t frames) {
  out_.clear();
  resampler_.Process(machine::Gf1Card::OutputRate(voices), left_right, frames, out_);
  PagePlay(out_.data(), out_.size() / 2);
  // New sound follows what is queued, or starts now if the queue has run dry. With the clock at
  // 10.0, a block of 0.1 s moves an end_ of 10.2 to 10.3, but an end_ of 9.5 to 10.1.
  end_ = std::max(end_, PageClock()) + static_cast<double>(out_.size() / 2) / rate_;
}

// Paces the show by its sound. A queue more than kWaitBatch over the target is waited down to the
// target in one go, which makes for few, longer waits. Otherwise the browser gets a turn of 0 ms
// once kLongestHold has passed since the last one, or if the clock has gone backwards.
void PageSound::WaitForRoom() {
  if (paused_) return;
  const double queued = QueuedSeconds();
  if (!started_ && queued >= target_) started_ = true;
  const double now = PageClock();
  if (queued > target_ + kWaitBatch) {
    PageWait((queued - target_) * 1000);
  } else if (now - handed_back_at_ > kLongestHold || now < handed_back_at_) {
    PageWait(0);
  } else {
    return;
  }
  handed_back_at_ = PageClock();
}

// A caller can raise the target above kQueueTarget but not lower it below.
void PageSound::SetQueueTarget(double seconds) { target_ = std::max(kQueueTarget, seconds); }

double PageSound::QueuedSeconds() {
  if (paused_) return held_seconds_;
  return std::max(0.0, end_ - PageClock());
}

double PageSound::LatencySeconds() { return PageSoundLatency(); }

void PageSound::SetPaused(bool paused) {
  if (paused == paused_) return;
  // Must be read before paused_ changes, since QueuedSeconds answers with held_seconds_ once
  // paused.
  if (paused) held_seconds_ = QueuedSeconds();
  paused_ = paused;
  // The clock may run on during a pause, so the end is reckoned anew: 0.2 s held and resumed at
  // 15.0 ends at 15.2.
  if (!paused) end_ = PageClock() + held_seconds_;
  PageHoldSound(paused);
}

void PageSound::Flush() {
  PageSilence();
  end_ = 0;
  held_seconds_ = 0;
  started_ = false;
}

void PageSound::EndOfSound() {
  paused_ = false;
  PageHoldSound(false);
}

void PageSound::Drain(double limit_seconds) {
  EndOfSound();
  // With 1.5 s queued and a limit of 1, the wait is 1000 ms.
  const double left = std::min(QueuedSeconds(), limit_seconds);
  if (left > 0) PageWait(left * 1000);
}

// Decibels to an amplitude factor: 0 dB gives 1, -20 dB gives 0.1.
void PageSound::SetVolume(double db, bool muted) { PageSetGain(muted ? 0.0 : std::pow(10.0, db / 20)); }

uint64_t PageSound::underruns() const { return PageSoundUnderruns(); }

bool PageSound::audible() { return PageHasSound(); }

std::string PageSettingsStore::Load() { return PageLoadSettings(); }

void PageSettingsStore::Save(const std::string& text) { PageSaveSettings(text); }

// Keys without a meaning are refused here, which is why PollInput can use the result of PageKeyFor
// untested.
bool PageViewer::QueueKey(const PageKeyEvent& key) {
  const std::optional<PageKey> meaning = PageKeyFor(key.code);
  if (!meaning) return false;
  inputs_.push_back(key);
  return true;
}

// Delivers the events in the order they came; each is copied and removed before its handler runs.
// A seek fraction is scaled by total_, the length given with the latest control bar.
void PageViewer::PollInput(player::ViewerInput& input) {
  while (!inputs_.empty()) {
    const Input next = inputs_.front();
    inputs_.pop_front();
    if (const auto* pointer = std::get_if<PagePointerEvent>(&next)) {
      switch (pointer->kind) {
        case PagePointerEvent::Kind::kMoved: input.OnPointer(); break;
        case PagePointerEvent::Kind::kSeekBar: input.OnSeekDrag(player::SeekFromFraction(pointer->fraction, total_), pointer->released); break;
        case PagePointerEvent::Kind::kHideBar: input.OnHideBar(); break;
        case PagePointerEvent::Kind::kCopyLink: input.OnCopyLink(); break;
      }
      continue;
    }
    const PageKeyEvent& key = std::get<PageKeyEvent>(next);
    const PageKey meaning = *PageKeyFor(key.code);
    if (meaning.control) {
      // A control acts on the press, not the release, and on a held key's repeats only if its
      // description allows them.
      if (key.down && (player::Describe(*meaning.control).repeats || !key.repeat)) input.OnControl(*meaning.control);
    } else if (!key.repeat) {  // the emulated keyboard does not repeat
      input.OnProgramKey(key.down ? meaning.make : static_cast<uint8_t>(meaning.make | machine::scancode::kBreakBit));
    }
  }
}

void PageViewer::Show(const machine::Frame& frame, double show_seconds) {
  shown_seconds_ = show_seconds;
  // A picture the canvas already shows (a still title, a held line of text:
  // two frames in five over the whole show) is not sent again, so the
  // browser has nothing to draw or composite for it.
  if (frame.width == on_canvas_.width && frame.height == on_canvas_.height && frame.pixels == on_canvas_.pixels) {
    PagePresentAgain(show_seconds);
    return;
  }
  // The copy is kept for the comparison above and for PaintLook, which SetLook also calls without
  // a new frame.
  on_canvas_.width = frame.width;
  on_canvas_.height = frame.height;
  on_canvas_.pixels.assign(frame.pixels.begin(), frame.pixels.end());
  ToRgba(frame, rgba_);
  PagePresent(rgba_.data(), frame.width, frame.height, show_seconds);
  PaintLook();
}

void PageViewer::PaintLook() {
  const PageSize size = PagePaintedSize();
  if (size.width <= 0 || size.height <= 0 || on_canvas_.pixels.empty()) return;
  if (!painter_.Paint(on_canvas_.pixels.data(), on_canvas_.width, on_canvas_.height, on_canvas_.width, look_,
                      size.width, size.height))
    return;
  // Only the band of rows painted again goes to the canvas.
  const std::vector<uint8_t>& painted = painter_.rows_painted();
  // The band runs from the first marked row to the last, unmarked rows between included: marks at
  // 3 and 7 give from_row 3 and 5 rows. The reverse search's base() is already one past the last
  // mark.
  const auto first = std::find(painted.begin(), painted.end(), 1);
  if (first == painted.end()) return;
  const auto last = std::find(painted.rbegin(), painted.rend(), 1).base();
  const auto from_row = static_cast<size_t>(first - painted.begin());
  const auto rows = static_cast<size_t>(last - first);
  const auto width = static_cast<size_t>(size.width);
  ToRgba(painter_.picture().data() + from_row * width, rows * width, rgba_);
  PagePresentPainted(rgba_.data(), size.width, size.height, static_cast<int>(from_row), static_cast<int>(rows));
}

// The chapter list is known by its storage address, not its contents, so a list at another address
// is sent again.
void PageViewer::SetControlBar(const player::ControlBarState& bar) {
  // The chapters are the same all run: sent with the first bar.
  if (bar.chapters.data() != chapters_sent_) {
    chapters_sent_ = bar.chapters.data();
    std::string lines;
    for (const player::Chapter& c : bar.chapters)
      lines += std::to_string(player::FractionOf(c.start, bar.total)) + "\t" + player::ChapterLabel(c) + "\n";
    PageSetChapters(lines);
  }
  total_ = bar.total;
  PageBar shown;
  shown.opacity = bar.opacity;
  shown.paused = bar.paused;
  shown.fraction = player::FractionOf(bar.seconds, bar.total);
  shown.seconds = bar.seconds;
  shown.total = bar.total;
  shown.time_text = bar.time_text;
  shown.part_text = bar.part_text;
  shown.volume_text = player::VolumeLine(bar.volume_db, bar.muted);
  shown.muted = bar.muted;
  shown.full_screen = bar.full_screen;
  shown.help = bar.help;
  PageSetBar(shown);
}

bool PageViewer::SetFullScreen(bool on) { return PageSetFullScreen(on); }

std::string PageViewer::SaveScreenshot() {
  // Named after the show time of the picture last shown; an empty result tells the caller that
  // nothing was saved.
  const std::string name = player::ScreenshotName(shown_seconds_);
  return PageSavePicture(name) ? name : "";
}

std::string PageViewer::CopyLink(bool paused) {
  const std::string link = player::MomentQuery(query_, shown_seconds_, paused);
  return PageCopyLink(link) ? link : "";
}

// Null or an empty picture takes the side view away, and the page is told so only if one was
// showing.
void PageViewer::SetSidePicture(const machine::Frame* picture, bool alone) {
  if (!picture || picture->pixels.empty()) {
    if (side_shown_) PageHideSide();
    side_shown_ = false;
    return;
  }
  ToRgba(*picture, rgba_);
  PagePresentSide(rgba_.data(), picture->width, picture->height, alone);
  side_shown_ = true;
}

void PageViewer::SetOverlay(const std::string& text, double opacity) { PageSetOverlay(text, opacity); }

void PageViewer::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  PageSetTitle(title);
}

// The page learns the look before PaintLook asks for the painted size, because that size depends
// on the look shown.
void PageViewer::SetLook(player::Look look) {
  look_ = look;
  PageSetLook(player::LookName(look));
  PaintLook();
}

void PageViewer::SetState(player::WatchState state, double seek_seconds) {
  switch (state) {
    case player::WatchState::kPlaying:
      // The -1 fills the seek time, which has a meaning only while seeking.
      PageSetState(0, -1);
      break;
    case player::WatchState::kPaused:
      PageSetState(1, -1);
      break;
    case player::WatchState::kSeeking:
      PageSetState(2, seek_seconds);
      break;
  }
}

}  // namespace web
