// The inside view against the run it watches: the pattern and the voices at
// the moment a row plays, the time line against --trace, the palette grid
// against the DAC; and its module reader and texts on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frame/play_module.h"
#include "host/cli/options.h"
#include "host/run/show.h"
#include "machine/machine.h"
#include "player/inside_view/inside_picture.h"
#include "player/inside_view/inside_text.h"
#include "player/inside_view/inside_view.h"
#include "support/s3m_builder.h"
#include "support/temp_folder.h"

namespace {

using player::InsideLayout;
using test::At;
using test::Note;

// Runs `args` headless with the machine prepared for the view, drawing the
// view of every frame; `look` sees the machine, the frame and the view.
template <class Look>
int RunWithView(std::vector<const char*> args, Look look, void (*program)() = nullptr) {
  // Draws the view before calling `look`, so that the callback sees the model and picture of the
  // frame it is given. The frame callback carries no machine, hence the lookup of the current one.
  struct Sink final : machine::FrameSink {
    explicit Sink(Look& l) : look(l) {}
    void OnFrame(const machine::Frame& frame) override {
      machine::Machine& pc = machine::Machine::Current();
      view.Draw(pc, frame);
      look(pc, frame, view);
    }
    // A reference, so the callback's own state is shared and not copied. It refers to the
    // parameter of RunWithView, which lives longer than the sink.
    Look& look;
    // One view serves the whole run, so what it learns from earlier frames is still there in later
    // ones.
    player::InsideView view{"musiikki.s3m"};
  } sink(look);
  const host::ParseResult parsed = host::ParseOptions(static_cast<int>(args.size()), args.data());
  // The fatal ASSERT macros need a function returning void; this one returns an int, so the
  // failure is recorded here and the next line leaves by hand.
  EXPECT_TRUE(parsed.options) << parsed.message;
  if (!parsed.options) return -1;
  host::Options options = *parsed.options;
  options.record_view = true;  // what --record-view does to the machine, without a video
  return host::RunShow(options, program, &sink);
}

// The frequency register of each GF1 voice as the program last wrote it,
// decoded from the card's ports.
struct FrequencyWrites final : machine::PortListener {
  // With the card at 220h, the voice select is port 322h, the register select 323h and the 16-bit
  // data port 324h.
  static constexpr uint16_t kBase = 0x220;
  void OnPortWrite(machine::Time, uint16_t port, uint16_t value, int width) override {
    // A register write takes three steps: choose the voice, choose the register, send the data.
    // The first two choices must therefore be remembered between calls. Five bits are enough for
    // the GF1's 32 voices.
    if (port == kBase + 0x102) voice = value & 31;
    if (port == kBase + 0x103) reg = static_cast<uint8_t>(value);
    // Register 1 is the frequency control. Only whole 16-bit writes are taken, and a later write
    // replaces the earlier one, so the map holds the latest value for each voice.
    if (port == kBase + 0x104 && width == 16 && reg == 0x01) frequency[voice] = value;
  }
  void OnPortRead(machine::Time, uint16_t, uint16_t, int) override {}
  int voice = 0;
  uint8_t reg = 0;
  std::map<int, uint16_t> frequency;
};
// Global because the program is passed to RunShow as a plain function pointer, which cannot carry
// a captured object.
FrequencyWrites g_frequencies;
void PlayWatchingFrequencies() {
  // The listener goes in before the module starts, so that the first notes' frequency writes are
  // seen too.
  machine::Machine::Current().SetListener(&g_frequencies);
  PlayModuleEntry();
}

// A pitch text is a three-character note followed by signed cents: "A-4+00" splits into "A-4" and
// 0, "B-3+40" into "B-3" and 40.
std::string NameOf(const std::string& pitch) { return pitch.substr(0, 3); }
// Needs a real pitch: "---" has nothing after its third character, and stoi throws on an empty
// string.
int CentsOf(const std::string& pitch) { return std::stoi(pitch.substr(3)); }

// Plays a small module built for the test and checks each expected row on the first frame that
// shows it. The pattern panel is compared with the notes written into the module, the voices with
// the frequencies caught at the card's ports.
TEST(InsideView, ShowsTheRowThatPlaysAndTheVoicesItsNotesStarted) {
  test::S3mModule m;
  std::vector<uint8_t> wave(2000);
  // Unsigned samples centred on 128; the swing of 100 keeps them between 28 and 228, inside a
  // byte.
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<uint8_t>(128 + 100 * std::sin(static_cast<double>(i) * 0.2));
  m.instruments = {test::SampleOf(wave, 1), test::SampleOf(wave, 1)};  // looped: the voices play on
  // The loop spans the whole wave. Without it a note could run out before a later row is checked,
  // and its voice would be missing from the panel.
  for (test::S3mInstrument& i : m.instruments) i.loop_end = static_cast<uint32_t>(wave.size());
  // Twice 8363, the usual rate for C-4. The view must name notes relative to each instrument's own
  // rate, or everything this instrument plays would read an octave too high.
  m.instruments[1].c2spd = 16726;  // its C-4 plays twice as fast
  m.patterns = {test::PatternOf(test::PackRows({
      {At(0).Play(Note(4, 0), 1).Vol(40), At(1).Play(Note(4, 4), 2)},
      {},
      {At(2).Play(Note(5, 7), 1).Vol(20).Fx('A', 4)},
      {},
      {At(0).Play(Note(3, 10), 2), At(3).Fx('T', 0x60)},
  }, 8))};
  test::TempFolder dir("beatflash_inside_");
  const std::string file = (dir.path() / "known.s3m").string();
  const std::vector<uint8_t> bytes = test::BuildS3m(m).bytes;
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::string wav = (dir.path() / "known.wav").string();

  struct Expected {
    int row;
    std::map<int, std::string> cells;  // channel: the cell's text
    std::map<int, std::string> notes;  // channel: the note its voice plays
    int speed, tempo;
  };
  // Notes carry over from row to row: at row 4 channel 0 has changed to A#3, while channels 1 and
  // 2 still play what rows 0 and 2 started. Effects count in the row that holds them: A04 gives
  // speed 4 at row 2, and T60, which is hexadecimal, gives tempo 96 at row 4.
  const std::vector<Expected> expected = {
      {0, {{0, "C-4 01 40 ..."}, {1, "E-4 02 .. ..."}}, {{0, "C-4"}, {1, "E-4"}}, 6, 125},
      {2, {{2, "G-5 01 20 A04"}}, {{0, "C-4"}, {1, "E-4"}, {2, "G-5"}}, 4, 125},
      {4, {{0, "A#3 02 .. ..."}, {3, "... .. .. T60"}}, {{0, "A#3"}, {1, "E-4"}, {2, "G-5"}}, 4, 96},
  };
  std::map<int, bool> seen;
  auto look = [&](machine::Machine&, const machine::Frame&, const player::InsideView& view) {
    const player::InsideModel& model = view.model();
    for (const Expected& e : expected) {
      // Several frames can show the same row; the first one is checked and the rest are skipped.
      if (!model.pattern.known || model.pattern.row != e.row || seen[e.row]) continue;
      seen[e.row] = true;
      SCOPED_TRACE("row " + std::to_string(e.row));
      EXPECT_EQ(model.pattern.speed, e.speed);
      EXPECT_EQ(model.pattern.tempo, e.tempo);
      const player::PatternLine* playing = nullptr;
      for (const player::PatternLine& line : model.pattern.lines) {
        if (line.playing) playing = &line;
      }
      // A fatal failure leaves only this lambda, not the test. The row is already marked as seen,
      // so it isn't tried again on the next frame.
      ASSERT_NE(playing, nullptr);
      EXPECT_EQ(playing->row, e.row);
      for (const auto& [channel, text] : e.cells) EXPECT_EQ(player::CellText(playing->cells[channel]), text);
      // The line starts with the row number in two digits and a mark for the playing row, "02>"
      // for row 2.
      EXPECT_EQ(player::PatternLineText(model.pattern, *playing, 2).substr(0, 3), (e.row < 10 ? "0" : "") + std::to_string(e.row) + ">");
      for (const auto& [channel, note] : e.notes) {
        const player::VoiceLine* voice = nullptr;
        for (const player::VoiceLine& v : model.voices) {
          if (v.channel == channel) voice = &v;
        }
        ASSERT_NE(voice, nullptr) << "no voice shown for channel " << channel;
        // The voice's own C-4 rate goes in, so instrument 2, which runs twice as fast, still reads
        // as E-4 and not E-5.
        const std::string pitch = player::PitchText(voice->rate_hz, voice->c4_rate);
        EXPECT_EQ(NameOf(pitch), note) << pitch;
        // A semitone is 100 cents, so ten cents of slack allow for rounding in the frequency while
        // a wrong note still fails.
        EXPECT_LE(std::abs(CentsOf(pitch)), 10) << pitch;
        // The port listener gathers this value without the view's help, so an error in the view
        // can't hide on both sides of the comparison.
        EXPECT_EQ(voice->frequency, g_frequencies.frequency[voice->voice]);
        EXPECT_NE(player::VoiceText(*voice).find(std::to_string(voice->frequency)), std::string::npos);
      }
    }
  };
  EXPECT_EQ(RunWithView({"beatflash", "--headless", "--quiet", "--play", file.c_str(), "--wav", wav.c_str()}, look,
                        &PlayWatchingFrequencies),
            0);
  // The checks above run only when a row turns up; without this loop a run that showed none of the
  // rows would pass.
  for (const Expected& e : expected) EXPECT_TRUE(seen[e.row]) << "row " << e.row << " was never shown playing";
}

// The trace's lines of one kind: times, and the rest of the line.
struct TraceLine {
  double seconds;
  std::string what;
};
std::vector<TraceLine> ReadTrace(const std::string& file) {
  std::vector<TraceLine> lines;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // Splits at the first space only, since the rest may hold spaces itself: "1.1 int 09" becomes
    // 1.1 and "int 09". A line that doesn't start with a number makes stod throw.
    const size_t space = line.find(' ');
    lines.push_back({std::stod(line.substr(0, space)), line.substr(space + 1)});
  }
  return lines;
}

TEST(InsideView, TimeLineAndPaletteMatchTheTraceAndTheDac) {
  test::TempFolder dir("beatflash_inside_trace_");
  const std::string trace = (dir.path() / "trace.txt").string();
  constexpr uint64_t kLookAt = 100;  // a frame of the title part, with the music and the flash running
  // Two moments are kept: `at` is the model at the chosen frame, `keyed` the first model whose
  // time line shows the key press.
  player::InsideModel at, keyed;
  machine::Frame picture;
  std::array<uint32_t, 256> dac{};
  auto look = [&](machine::Machine& pc, const machine::Frame& frame, const player::InsideView& view) {
    for (const player::TimeMark& m : view.model().time_line.marks) {
      // Empty marks mean nothing has been kept yet. A model stored here has at least the keyboard
      // mark, so later frames don't replace it. This must come before the frame number check,
      // because the key may show in a different frame.
      if (m.kind == player::TimeMark::kKeyboard && keyed.time_line.marks.empty()) keyed = view.model();
    }
    if (frame.number != kLookAt) return;
    at = view.model();
    picture = view.picture();
    // Copied at this frame, because the program goes on changing the palette after it.
    for (int i = 0; i < 256; ++i) dac[i] = pc.vga().dac().rgb(i);
  };
  ASSERT_EQ(RunWithView({"beatflash", "--headless", "--quiet", "--clock", "12:00:00", "--until", "1.6", "--key",
                         "1.1:x", "--trace", trace.c_str()},
                        look),
            0);
  // An empty picture means that the run ended before the chosen frame.
  ASSERT_FALSE(picture.pixels.empty());
  const player::TimeLinePanel& t = at.time_line;
  const double from = machine::UnitsToSeconds(t.from), to = machine::UnitsToSeconds(t.to);

  // Every INT 8 the trace lists on the axis is a mark within one pixel of
  // its time, and there is no other; the DAC entries the trace writes in
  // the last frame are the ones outlined.
  std::vector<double> int8, int9, colour0;
  std::array<bool, 256> written{};
  // The axis ends with the frame shown, so its last refresh period is the time in which a DAC
  // write counts as belonging to that frame.
  const double frame_from = to - 1.0 / picture.refresh_hz;
  int index = 0, component = 0;
  for (const TraceLine& l : ReadTrace(trace)) {
    if (l.what == "int 08" && l.seconds >= from && l.seconds <= to) int8.push_back(l.seconds);
    if (l.what == "int 09") int9.push_back(l.seconds);
    // Replays the VGA's palette protocol: a write to 3C8h sets the entry and restarts the
    // component count; each third write to 3C9h completes an entry and steps to the next.
    if (l.what.rfind("out8 3c8 ", 0) == 0) {
      index = std::stoi(l.what.substr(9), nullptr, 16);
      component = 0;
    }
    // The port test comes first, so the component count advances only on data writes. After the
    // third one the entry is complete and is dated by that write.
    if (l.what.rfind("out8 3c9 ", 0) == 0 && ++component == 3) {
      // The small margin leaves out a write that falls right on the start of the frame, despite
      // the rounding of times in the trace.
      if (l.seconds > frame_from + 1e-7 && l.seconds <= to) written[index & 255] = true;
      if ((index & 255) == 0) colour0.push_back(l.seconds);
      index = (index + 1) & 255;
      component = 0;
    }
  }
  std::vector<const player::TimeMark*> timer_marks;
  for (const player::TimeMark& m : at.time_line.marks) {
    if (m.kind == player::TimeMark::kTimer) timer_marks.push_back(&m);
  }
  ASSERT_GE(int8.size(), 3u);
  // With the counts equal and both lists in time order, the loop below can pair them by index.
  ASSERT_EQ(timer_marks.size(), int8.size());
  // Same scale as the panel: `from` lands on pixel 0 and `to` on the last pixel, kWidth - 1.
  auto x_of_seconds = [&](double s) { return (s - from) * (InsideLayout::kWidth - 1) / (to - from); };
  for (size_t i = 0; i < int8.size(); ++i) {
    const int x = t.X(timer_marks[i]->when, InsideLayout::kWidth);
    EXPECT_LE(std::abs(x - x_of_seconds(int8[i])), 1.0) << "INT 8 at " << int8[i];
    const uint32_t band = picture.pixels[static_cast<size_t>(InsideLayout::kTimeLineY + InsideLayout::kLine + 2) * picture.width + x];
    // 202030h is the colour expected of the band where there is no mark.
    EXPECT_NE(band, 0x202030u) << "no mark drawn at x " << x;
  }
  // The flash: a write of colour 0 in the trace at each flash mark.
  int flashes = 0;
  for (const player::TimeMark& m : t.marks) {
    if (m.kind != player::TimeMark::kFlash) continue;
    ++flashes;
    const double s = machine::UnitsToSeconds(m.when);
    // Compared in pixels and not seconds: one pixel is the finest difference the time line can
    // show.
    EXPECT_TRUE(std::any_of(colour0.begin(), colour0.end(), [&](double c) { return std::abs(x_of_seconds(c) - x_of_seconds(s)) <= 1; }))
        << "flash at " << s;
  }
  EXPECT_GE(flashes, 2);
  // The key pressed: IRQ 1 marked where the trace has it.
  ASSERT_FALSE(keyed.time_line.marks.empty()) << "the key's IRQ 1 never showed";
  const player::TimeLinePanel& k = keyed.time_line;
  for (const player::TimeMark& m : k.marks) {
    if (m.kind != player::TimeMark::kKeyboard) continue;
    const double s = machine::UnitsToSeconds(m.when);
    EXPECT_TRUE(std::any_of(int9.begin(), int9.end(), [&](double i) { return std::abs(i - s) < 1e-6; })) << s;
  }
  EXPECT_GT(t.frame_slot, 0) << "the slot that draws the flash was not learned";
  EXPECT_EQ(player::SlotLetter(t, t.frame_slot), 'F');
  EXPECT_EQ(player::SlotLetter(t, t.player_slot), 'P');
  EXPECT_EQ(player::SlotLetter(t, 0), 'B');
  EXPECT_EQ(player::SlotLetter(t, player::TimeMark::kBusy), '!');
  // Other slots show as a lower-case hexadecimal digit, 12 as 'c'. The check is skipped if slot 12
  // turns out to be one of the two learned slots, since those have letters of their own.
  if (t.frame_slot != 12 && t.player_slot != 12) {
    EXPECT_EQ(player::SlotLetter(t, 12), 'c');  // not B: that is the BIOS
  }
  EXPECT_GT(t.player_slot, 0) << "the slot that plays the rows was not learned";
  EXPECT_NE(t.frame_slot, t.player_slot);

  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(at.palette.written[i], written[i]);
    // Sixteen entries to a row: entry 35 sits in column 3 of row 2.
    const int x = InsideLayout::kPaletteX + (i % 16) * InsideLayout::kPaletteCellW;
    const int y = InsideLayout::kPaletteY + (i / 16) * InsideLayout::kPaletteCellH;
    // Samples the middle of the cell, clear of the outline that marks a written entry.
    EXPECT_EQ(picture.pixels[static_cast<size_t>(y + InsideLayout::kPaletteCellH / 2) * picture.width + x +
                             InsideLayout::kPaletteCellW / 2],
              dac[i]);
  }
}

TEST(InsideView, BesidePutsTheShowLeftInItsOwnShapeAndTheViewRight) {
  // A 2x2 show picture: each of its pixels becomes a 480x360 block.
  machine::Frame show;
  show.width = show.height = 2;
  show.pixels = {0x110000, 0x002200, 0x000033, 0x444444};
  show.number = 7;
  show.time = 1234;
  player::InsideView view("musiikki.s3m");
  const machine::Frame& both = view.Beside(show);
  ASSERT_EQ(both.width, player::InsideView::kBesideWidth);
  ASSERT_EQ(both.height, player::InsideView::kBesideHeight);
  EXPECT_EQ(both.number, 7u);
  EXPECT_EQ(both.time, 1234u);
  struct Case {
    int x, y;
    uint32_t rgb;
  };
  // The points lie on both sides of each block's edge, 479 and 480 across, 359 and 360 down.
  // Column 960 is where the view begins; it is black here, as nothing has been drawn into it.
  for (const Case& c : {Case{0, 0, 0x110000}, Case{479, 359, 0x110000}, Case{480, 0, 0x002200},
                        Case{0, 360, 0x000033}, Case{959, 719, 0x444444}, Case{960, 0, 0}})
    EXPECT_EQ(both.at(c.x, c.y), c.rgb) << c.x << "," << c.y;
}

TEST(ModuleRows, ReadsWhatABrokenFileLeavesReadable) {
  test::S3mModule m;
  m.instruments = {test::SampleOf(std::vector<uint8_t>(64, 128))};
  m.patterns = {test::PatternOf(test::PackRows({{At(5).Play(Note(2, 11), 1).Vol(64).Fx('D', 0x0F)}}, 64)),
                test::NoPattern()};
  std::vector<uint8_t> bytes = test::BuildS3m(m).bytes;
  player::ModuleRows rows;
  ASSERT_TRUE(rows.Read(bytes));
  EXPECT_EQ(player::CellText(rows.row(0, 0)[5]), "B-2 01 64 D0F");
  EXPECT_EQ(rows.row(1, 0)[5], player::ModuleCell{});   // a pattern the file lacks: empty rows
  EXPECT_EQ(rows.row(7, 70)[0], player::ModuleCell{});  // outside everything
  // Cut in the pattern: a whole entry is read, one cut short is not.
  const auto entry_end = static_cast<long>(test::BuildS3m(m).pattern_offsets[0] + 2 + 6);
  // The cut falls after the pattern's two length bytes and one full entry of six: flags, note,
  // instrument, volume, effect and its parameter.
  ASSERT_TRUE(rows.Read(std::vector<uint8_t>(bytes.begin(), bytes.begin() + entry_end)));
  EXPECT_EQ(player::CellText(rows.row(0, 0)[5]), "B-2 01 64 D0F");
  // One byte less loses the effect's parameter, and the whole cell must then be empty, not filled
  // up to the cut.
  ASSERT_TRUE(rows.Read(std::vector<uint8_t>(bytes.begin(), bytes.begin() + entry_end - 1)));
  EXPECT_EQ(rows.row(0, 0)[5], player::ModuleCell{});
  // Fifty bytes are less than the 96-byte S3M header, so there is nothing to read rows from.
  EXPECT_FALSE(rows.Read(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 50)));
  // Byte 44 is the first letter of the "SCRM" signature; a file without it is refused even if the
  // rest is intact.
  bytes[44] = 'X';
  EXPECT_FALSE(rows.Read(bytes));
}

TEST(InsideText, NotesAndPitches) {
  EXPECT_EQ(player::NoteText(Note(4, 0)), "C-4");
  EXPECT_EQ(player::NoteText(Note(7, 10)), "A#7");
  EXPECT_EQ(player::NoteText(player::ModuleCell::kNoteOff), "^^^");
  EXPECT_EQ(player::NoteText(player::ModuleCell::kNoNote), "...");
  // The high half is the octave and the low half the semitone, which runs from 0 to 11; 4Ch asks
  // for semitone 12.
  EXPECT_EQ(player::NoteText(0x4C), "...");  // no such semitone
  struct Case {
    double rate;
    uint32_t c4;
    const char* text;
  };
  // Each rate is named by its nearest semitone: 60 cents below C-4 is closer to B-3 and reads as
  // B-3+40. Doubling the C-4 rate lowers the name by an octave. A rate of 1 Hz lies some 13
  // octaves below 8363, outside the range of names.
  for (const Case& c : {Case{8363, 8363, "C-4+00"}, Case{16726, 8363, "C-5+00"}, Case{8363, 16726, "C-3+00"},
                        Case{8363 * std::pow(2.0, 9.0 / 12), 8363, "A-4+00"},
                        Case{8363 * std::pow(2.0, 0.3 / 12), 8363, "C-4+30"},
                        Case{8363 * std::pow(2.0, -0.6 / 12), 8363, "B-3+40"}, Case{0, 8363, "---"},
                        Case{1, 8363, "---"}})
    EXPECT_EQ(player::PitchText(c.rate, c.c4), c.text) << c.rate;
}

}  // namespace
