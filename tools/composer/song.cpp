#include "composer/song.hpp"

#include "composer/band.hpp"
#include "composer/instruments.hpp"
#include "composer/s3m_writer.hpp"

namespace composer {
namespace {

const Progression kVerse{kAMinor, kFMajor, kCMajor, kGMajor};
const Progression kTurn{kAMinor, kFMajor, kGMajor, kEMajor};
const Progression kBreakOne{kDMinor, kAMinor, kFMajor, kEMajor};
const Progression kBreakTwo{kDMinor, kAMinor, kBFlatMajor, kEMajor};

// Drum bars used across the song.
constexpr const char* kFourKick = "X...x...X...x...";
constexpr const char* kBackbeat = "....X.......X...";
constexpr const char* kNoSnare = "................";
constexpr const char* kSixteenthHats = "XxxxXxxxXxxxXxxx";
constexpr const char* kOpenEndHats = "XxxxXxxxXxxxXxO.";
constexpr const char* kOffbeatHats = "..x...x...x...x.";

constexpr const char* kBassGroove = "R..r..o.R..r..O.";
constexpr const char* kBassPulse = "R.r.R.r.R.r.R.r.";

void full_groove(PatternBuilder& b, const Progression& chords) {
    for (int bar = 0; bar < 4; ++bar) {
        drums(b, bar, kFourKick, kBackbeat, bar % 2 == 1 ? kOpenEndHats : kSixteenthHats);
    }
    bass(b, chords, kBassGroove, 42);
}

void theme_a_melody(PatternBuilder& b) {
    lead(b, kLeadChannel,
         {"E-5 . . . E-5 . D-5 . C-5 . . . D-5 . E-5 .", "F-5 . . . E-5 . C-5 . . . A-4 . C-5 . . .",
          "G-5 . . . E-5 . . . D-5 . C-5 . D-5 . E-5 .", "D-5 . . . . . B-4 . G-4 . . . . . . ^"},
         44);
    // The last note falls away before it is cut.
    for (int row = 60; row < 63; ++row) b.effect(row, kLeadChannel, 'E', 2);
}

void theme_b_melody(PatternBuilder& b) {
    lead(b, kLeadChannel,
         {"A-4 . C-5 . E-5 . A-5 . G-5 . E-5 . . . C-5 .", "D-5 . . . C-5 . A-4 . C-5 . . . F-5 . . .",
          "E-5 . D-5 . . . B-4 . D-5 . . . G-5 . . .", "G#5 . . . . . . . E-5 . . . B-4 . ^ ."},
         44);
}

void theme_a2_melody(PatternBuilder& b) {
    lead(b, kLeadChannel,
         {"E-5 . . . E-5 . D-5 . C-5 . . . D-5 . E-5 .", "F-5 . . . E-5 . C-5 . . . A-4 . C-5 . D-5 .",
          "E-5 . G-5 . A-5 . G-5 . E-5 . . . D-5 . C-5 .", "D-5 . . . . . G-4 . B-4 . D-5 . G-5 . . ."},
         44);
}

void theme_b2_melody(PatternBuilder& b) {
    lead(b, kLeadChannel,
         {"A-5 . G-5 . E-5 . C-5 . D-5 . E-5 . . . A-4 .", "C-5 . . . D-5 . F-5 . E-5 . . . C-5 . . .",
          "D-5 . . . B-4 . G-4 . B-4 . D-5 . G-5 . F-5 .", "E-5 . . . . . . . . . . . ^ . . ."},
         44);
}

// A rising wind under the last bar into a drop: F slides the noise upwards
// while the volume column opens it up.
void wind_riser(PatternBuilder& b, int from_row, int rows, int start_volume, int end_volume) {
    b.note(from_row, kFxChannel, "C-4", kWind, start_volume);
    for (int i = 1; i < rows; ++i) {
        b.effect(from_row + i, kFxChannel, 'F', 1);
        b.volume(from_row + i, kFxChannel, start_volume + (end_volume - start_volume) * i / (rows - 1));
    }
}

// A snare roll that speeds up: two, then three, then six hits per row.
void snare_roll(PatternBuilder& b, int from_row, int rows, int start_volume, int end_volume) {
    for (int i = 0; i < rows; ++i) {
        const int row = from_row + i;
        b.note(row, kSnareChannel, "C-4", kSnare, start_volume + (end_volume - start_volume) * i / (rows - 1));
        const uint8_t every = i < rows / 2 ? 3 : (i < rows - 2 ? 2 : 1);
        b.effect(row, kSnareChannel, 'Q', every);
    }
}

// Pad and wind fade in; the pluck wakes up in the second half.
Pattern intro_dawn() {
    Pattern p{};
    PatternBuilder b(p);
    b.effect(0, kKickChannel, 'A', 6);     // the song may loop back here: reset speed
    b.effect(0, kSnareChannel, 'T', 125);  // and tempo
    pads(b, kVerse, 10);
    b.volume(16, kPadLowChannel, 26);
    b.volume(16, kPadHighChannel, 26);
    for (int row = 1; row < 16; ++row) {
        b.effect(row, kPadLowChannel, 'D', volume_fine_up(1));
        b.effect(row, kPadHighChannel, 'D', volume_fine_up(1));
    }
    b.note(0, kFxChannel, "C-4", kWind, 6);
    for (int row = 1; row <= 12; ++row) b.effect(row, kFxChannel, 'D', volume_fine_up(2));
    for (int row = 40; row < 46; ++row) b.effect(row, kFxChannel, 'D', volume_down(1));
    b.cut(48, kFxChannel);
    for (int bar = 2; bar < 4; ++bar) {
        for (int i = 0; i < 8; ++i) {
            b.note(bar * kBarRows + 2 * i, kArpChannel, kVerse[bar].arp[static_cast<size_t>(i % 3)], kPluck,
                   12 + bar * 2 + i);
        }
    }
    // After the song loops the pluck would keep its last bounce position.
    b.effect(32, kArpChannel, 'S', pan_to(4));
    b.rhythm(kHatChannel, 48, kClosedHat, kOffbeatHats, 18, 14);
    return p;
}

// Bass and kick arrive; the pluck settles into eighths.
Pattern intro_stir() {
    Pattern p{};
    PatternBuilder b(p);
    pads(b, kVerse, 32);
    bass(b, kVerse, "R.......R...O...", 40);
    arpeggio(b, kVerse, "01213121", 2, 22);
    for (int bar = 0; bar < 3; ++bar) drums(b, bar, "X.......x.......", kNoSnare, kOffbeatHats);
    drums(b, 3, kFourKick, kNoSnare, "..x...x...x...O.");
    return p;
}

// The beat at full pace, still without a melody.
Pattern build_pulse() {
    Pattern p{};
    PatternBuilder b(p);
    b.note(0, kFxChannel, "C-4", kCymbal, 34);
    pads(b, kVerse, 28);
    for (int bar = 0; bar < 4; ++bar) drums(b, bar, kFourKick, kBackbeat, kSixteenthHats);
    bass(b, kVerse, kBassPulse, 44);
    arpeggio(b, kVerse, "0123212301232123", 1, 18);
    return p;
}

// Three bars: two of beat, one of snare roll and riser, then a pattern break
// drops straight into the theme.
Pattern build_roll() {
    Pattern p{};
    PatternBuilder b(p);
    pads(b, kVerse, 28);
    for (int bar = 0; bar < 2; ++bar) drums(b, bar, kFourKick, kBackbeat, kSixteenthHats);
    drums(b, 2, "X...x...X.......", kNoSnare, "XxxxXxxx........");
    bass(b, kVerse, kBassPulse, 44);
    b.cut(44, kBassChannel);
    arpeggio(b, kVerse, "0123212301232123", 1, 18);
    snare_roll(b, 32, 16, 20, 60);
    wind_riser(b, 32, 16, 12, 44);
    b.effect(47, kEchoChannel, 'C', 0);
    return p;
}

Pattern theme(void (*melody)(PatternBuilder&), const Progression& chords, bool cymbal, bool skip_swell) {
    Pattern p{};
    PatternBuilder b(p);
    if (cymbal) b.note(0, kFxChannel, "C-4", kCymbal, 36);
    pads(b, chords, 20, skip_swell);
    full_groove(b, chords);
    arpeggio(b, chords, "0123212301232123", 1, 14);
    melody(b);
    return p;
}

Pattern theme_with_echo(void (*melody)(PatternBuilder&), const Progression& chords, bool cymbal,
                        bool skip_swell = false) {
    Pattern p = theme(melody, chords, cymbal, skip_swell);
    PatternBuilder b(p);
    b.echo(kLeadChannel, kEchoChannel, 3, 16);
    return p;
}

Pattern theme_with_harmony(void (*melody)(PatternBuilder&), const Progression& chords) {
    Pattern p = theme(melody, chords, false, false);
    PatternBuilder b(p);
    harmony_below(b, 26);
    return p;
}

// The turn with a tom fill; the bass dives away into the break.
Pattern turn_into_break() {
    Pattern p = theme_with_echo(theme_b2_melody, kTurn, false);
    PatternBuilder b(p);
    for (int row = 48; row < 64; ++row) {
        b.at(row, kSnareChannel) = Cell{};
        b.at(row, kKickChannel) = Cell{};
    }
    b.rhythm(kKickChannel, 48, kKick, "X.......X.....X.", 60, 50);
    b.melody(kSnareChannel, 52, kSnare, "C-4 . . . A-3 . G-3 . E-3 D-3 C-3 .", 44);
    for (int row = 48; row < 64; ++row) b.at(row, kBassChannel) = Cell{};
    b.note(48, kBassChannel, "E-3", kBass, 46);
    for (int row = 56; row < 63; ++row) b.effect(row, kBassChannel, 'E', 4);
    b.cut(63, kBassChannel);
    return p;
}

// Half-speed rows: pads, pluck and a quiet lead over wind.
Pattern break_hush() {
    Pattern p{};
    PatternBuilder b(p);
    b.effect(0, kKickChannel, 'A', 8);
    pads(b, kBreakOne, 26);
    arpeggio(b, kBreakOne, "0212", 4, 18);
    bass(b, kBreakOne, "R...............", 32);
    b.note(0, kFxChannel, "C-4", kWind, 12);
    lead(b, kLeadChannel,
         {"F-4 . . . . . A-4 . . . D-5 . . . . .", "C-5 . . . . . . . B-4 . A-4 . . . . .",
          "A-4 . . . C-5 . . . F-5 . . . E-5 . . .", "E-5 . . . . . . . . . . . ^ . . ."},
         32);
    b.echo(kLeadChannel, kEchoChannel, 3, 12);
    return p;
}

// The break gathers: a half-time kick, hats, and a riser at the end.
Pattern break_rise() {
    Pattern p{};
    PatternBuilder b(p);
    pads(b, kBreakTwo, 28);
    arpeggio(b, kBreakTwo, "02120313", 2, 18);
    bass(b, kBreakTwo, "R.......R.......", 34);
    for (int bar = 0; bar < 4; ++bar) drums(b, bar, "X.........x.....", kNoSnare, kOffbeatHats);
    b.note(60, kHatChannel, "C-4", kOpenHat, 26);
    lead(b, kLeadChannel,
         {"D-5 . . . F-5 . . . A-5 . . . G-5 . F-5 .", "E-5 . . . . . C-5 . . . E-5 . A-4 . . .",
          "D-5 . . . . . F-5 . . . D-5 . A#4 . . .", "B-4 . . . . . . . G#4 . . . . . ^ ."},
         38);
    b.echo(kLeadChannel, kEchoChannel, 3, 14);
    wind_riser(b, 48, 16, 10, 40);
    return p;
}

// Back to speed with a snare roll into the return. The cymbal on row 0 also
// takes the fx channel over from the break's riser.
Pattern rebuild() {
    Pattern p = build_pulse();
    PatternBuilder b(p);
    b.effect(0, kKickChannel, 'A', 6);
    for (int row = 48; row < 64; ++row) b.at(row, kSnareChannel) = Cell{};
    snare_roll(b, 48, 16, 18, 58);
    wind_riser(b, 48, 16, 12, 42);
    return p;
}

// The return lifts the tempo and hits the pads at full level.
Pattern return_drop() {
    Pattern p = theme_with_echo(theme_a_melody, kVerse, true, true);
    PatternBuilder b(p);
    b.effect(0, kSnareChannel, 'T', 132);
    return p;
}

// Everything thins out bar by bar and fades; the order list then loops.
Pattern outro() {
    Pattern p{};
    PatternBuilder b(p);
    pads(b, kVerse, 30);
    for (int row = 49; row < 56; ++row) {
        b.effect(row, kPadLowChannel, 'D', volume_down(1));
        b.effect(row, kPadHighChannel, 'D', volume_down(1));
    }
    drums(b, 0, kFourKick, kBackbeat, kSixteenthHats);
    drums(b, 1, kFourKick, kNoSnare, kOffbeatHats);
    drums(b, 2, "X.......X.......", kNoSnare, kNoSnare);
    bass(b, kVerse, "R.......R.......", 40);
    b.cut(48, kBassChannel);
    arpeggio(b, kVerse, "01213121", 2, 20);
    for (int row = 48; row < 64; row += 2) b.volume(row, kArpChannel, 20 - (row - 48));
    b.note(0, kLeadChannel, "A-4", kLead, 40);
    for (int row = 1; row < 16; ++row) b.effect(row, kLeadChannel, 'D', volume_fine_down(2));
    b.cut(16, kLeadChannel);
    b.echo(kLeadChannel, kEchoChannel, 3, 14);
    b.effect(63, kKickChannel, 'B', 0);
    return p;
}

}  // namespace

Module compose_song() {
    Module m;
    m.title = "Sykkiva Valo";
    m.initial_speed = 6;
    m.initial_tempo = 125;
    m.samples = make_instruments();
    // Left/right hardware channels for other players, plus our pan table.
    m.channels = {{
        {0, 7},   // kick
        {8, 8},   // snare
        {9, 10},  // hats
        {1, 7},   // bass
        {2, 3},   // pad low
        {10, 12}, // pad high
        {3, 6},   // lead
        {11, 10}, // echo and harmony
        {4, 4},   // pluck (moves with S8x)
        {12, 9},  // cymbal and wind
    }};
    // Form: intro (0-1), build (2-3, the roll breaks into the theme), theme
    // (4-7), a slower break at speed 8 (8-9), rebuild (10), return at a lifted
    // tempo (11-14) and an outro (15) that jumps back to the start.
    m.patterns = {
        intro_dawn(),
        intro_stir(),
        build_pulse(),
        build_roll(),
        theme_with_echo(theme_a_melody, kVerse, true),
        theme_with_echo(theme_b_melody, kTurn, false),
        theme_with_harmony(theme_a2_melody, kVerse),
        turn_into_break(),
        break_hush(),
        break_rise(),
        rebuild(),
        return_drop(),
        theme_with_echo(theme_b_melody, kTurn, false),
        theme_with_harmony(theme_a2_melody, kVerse),
        theme_with_echo(theme_b2_melody, kTurn, false),
        outro(),
    };
    for (uint8_t i = 0; i < m.patterns.size(); ++i) m.orders.push_back(i);
    return m;
}

std::vector<uint8_t> compose_musiikki() { return write_s3m(compose_song()); }

}  // namespace composer
