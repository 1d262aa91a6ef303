// Expected GF1 port sequences written register by register, and their
// comparison with what a PortRecorder saw.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/port_recorder.h"

namespace test {

// A read whose value the test does not care about (the settle delay reads).
constexpr uint16_t kAnyValue = 0xF00D;

// Builder for a list of port accesses: each call appends to list_ and returns the object, so calls
// chain in the order the ports must see them. A register access is two entries, the register
// number to offset 0x103, then data at 0x104 for a word or 0x105 for a byte.
class Gf1Sequence {
 public:
  explicit Gf1Sequence(uint16_t base) : base_(base) {}

  Gf1Sequence& Out(uint16_t offset, uint8_t value) { return Add(Out8(Port(offset), value)); }
  Gf1Sequence& In(uint16_t offset, uint16_t value = kAnyValue) { return Add(In8(Port(offset), value)); }
  Gf1Sequence& Voice(uint8_t voice) { return Out(0x102, voice); }
  Gf1Sequence& Select(uint8_t reg) { return Out(0x103, reg); }
  Gf1Sequence& Word(uint16_t value) { return Add(Out16(Port(0x104), value)); }
  Gf1Sequence& W8(uint8_t reg, uint8_t value) { return Select(reg).Out(0x105, value); }
  Gf1Sequence& W16(uint8_t reg, uint16_t value) { return Select(reg).Word(value); }
  // Reads select the register with bit 7 set: R8(0x00) writes 0x80 to the select port, R16(0x09)
  // writes 0x89.
  Gf1Sequence& R8(uint8_t reg, uint16_t value = kAnyValue) {
    return Select(static_cast<uint8_t>(reg | 0x80)).In(0x105, value);
  }
  Gf1Sequence& R16(uint8_t reg, uint16_t value = kAnyValue) {
    return Select(static_cast<uint8_t>(reg | 0x80)).Add(In16(Port(0x104), value));
  }
  Gf1Sequence& Delay(int times = 1) {
    // One delay is seven reads of offset 0x100 with their values ignored, so Delay(2) adds 14
    // entries.
    for (int i = 0; i < times * 7; ++i) In(0x100);
    return *this;
  }
  // Entries already hold absolute ports, so a sequence built for another base keeps that base when
  // appended here.
  Gf1Sequence& Append(const Gf1Sequence& other) {
    list_.insert(list_.end(), other.list_.begin(), other.list_.end());
    return *this;
  }
  const std::vector<PortAccess>& list() const { return list_; }

 private:
  uint16_t Port(uint16_t offset) const { return static_cast<uint16_t>(base_ + offset); }
  Gf1Sequence& Add(PortAccess a) {
    list_.push_back(a);
    return *this;
  }
  uint16_t base_;
  std::vector<PortAccess> list_;
};

// Both sides as text, so a mismatch shows where the sequences part.
inline std::vector<std::string> DescribeAll(const std::vector<PortAccess>& seen, const Gf1Sequence& expected,
                                            std::vector<std::string>* expected_text) {
  std::vector<std::string> seen_text;
  expected_text->clear();
  for (size_t i = 0; i < seen.size(); ++i) {
    PortAccess a = seen[i];
    // A don't-care read takes the marker on the seen side too, so both texts agree. Writes keep
    // their real value, and the size check covers a recording longer than the expectation.
    if (i < expected.list().size() && expected.list()[i].value == kAnyValue && !a.write) a.value = kAnyValue;
    seen_text.push_back(Describe(a));
  }
  for (const PortAccess& a : expected.list()) expected_text->push_back(Describe(a));
  return seen_text;
}

// A macro, so that a failing EXPECT_EQ reports the line of the calling test. The do/while makes it
// a single statement.
#define EXPECT_GF1_SEQUENCE(seen, expected)                                          \
  do {                                                                                \
    std::vector<std::string> expected_text_;                                          \
    std::vector<std::string> seen_text_ = test::DescribeAll(seen, expected, &expected_text_); \
    EXPECT_EQ(seen_text_, expected_text_);                                            \
  } while (0)

}  // namespace test
