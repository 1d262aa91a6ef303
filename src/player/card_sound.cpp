/*
 * Moves the card's output to a tap and a sound device, driven by an event that schedules itself
 * again every kInterval. Arm starts that event at most once; each event then drains the card
 * through the line gain, hands the same frames to both listeners and lets the device hold the
 * machine back. Without a card nothing is hooked.
 */
#include "player/card_sound.h"

namespace player {

CardSound::CardSound(machine::Machine& pc, double line_gain_db) : pc_(pc), card_(pc.gf1()), line_gain_(line_gain_db) {}

CardSound::~CardSound() {
  // The hook was given `this`, so it is let go before the members it uses are destroyed.
  event_.Release();
  if (card_) card_->SetCapture(false);
}

void CardSound::SetTap(Tap tap) {
  tap_ = std::move(tap);
  Arm();
}

void CardSound::AttachDevice(SoundDevice* device, std::function<void()> after_wait) {
  device_ = device;
  after_wait_ = std::move(after_wait);
  if (!card_) return;
  if (!device_ && !tap_) {
    // Nobody hears it: the card steps its voices without mixing.
    card_->SetCapture(false);
    // armed_ stays set and the event keeps running, so a later device only needs capture switched
    // on again.
    capturing_ = false;
    return;
  }
  if (armed_ && !capturing_) {
    card_->RenderToNow();  // the voices step to now unheard; the device hears from here
    card_->SetCapture(true);
    capturing_ = true;
  }
  Arm();
}

void CardSound::Arm() {
  if (armed_ || !card_) return;
  armed_ = true;
  card_->SetCapture(true);
  capturing_ = true;
  event_ = pc_.scheduler().Hook(machine::EventId::kHostAudio, &CardSound::OnEvent, this);
  pc_.scheduler().Schedule(machine::EventId::kHostAudio, pc_.now() + kInterval);
}

void CardSound::OnEvent(void* self, machine::Time due) {
  auto* sound = static_cast<CardSound*>(self);
  sound->TakeNow();
  if (sound->device_) {
    sound->device_->WaitForRoom();
    if (sound->after_wait_) sound->after_wait_();
  }
  // Counted from the due time, so the beat does not drift: an event due at 10 ms is followed by
  // one at 12 ms.
  sound->pc_.scheduler().Schedule(machine::EventId::kHostAudio, due + kInterval);
}

void CardSound::TakeNow() {
  if (!card_) return;
  card_->RenderToNow();
  card_->output().Drain([this](int voices, const int16_t* dac, size_t frames) {
    line_gain_.Apply(dac, frames, line_out_);
    if (tap_) tap_(voices, line_out_.data(), frames);
    if (device_) device_->Play(voices, line_out_.data(), frames);
  });
}

}  // namespace player
