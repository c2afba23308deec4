/*
 * Checks each timing function against worked values: pitches in several octaves, tone lengths in
 * units and ticks, note units by tempo and length, dotted lengths, and the sounding and silent
 * parts of each articulation.
 */
#include "services/music_timing.hpp"

#include <gtest/gtest.h>

#include "services/music.hpp"

namespace services {
namespace {

// Each expected value is the octave 6 entry shifted right and rounded, e.g. octave 5 step 10 gives
// (7459 + 1) >> 1 = 3730.
TEST(MusicTiming, NoteFrequenciesRoundHalvesOfTheTopOctave) {
  struct Case {
    int octave, step, hz;
  };
  const Case cases[] = {
      {0, 0, 65},   {0, 2, 73},  {0, 4, 82},    {0, 5, 87},   {0, 7, 98},   {0, 9, 110},
      {0, 11, 123}, {2, 0, 262}, {2, 1, 277},   {2, 2, 294},  {2, 3, 311},  {2, 4, 330},
      {2, 5, 349},  {2, 6, 370}, {2, 7, 392},   {4, 9, 1760}, {6, 0, 4186}, {6, 11, 7902},
      {3, 0, 523},  {1, 9, 220}, {5, 10, 3730},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(noteFrequency(c.octave, c.step), c.hz) << c.octave << "/" << c.step;
  }
}

TEST(MusicTiming, GameToneLengthsInUnitsAndTicks) {
  struct Case {
    double clockTicks;
    std::int32_t units;
    std::uint32_t ticks;
  };
  // 0.02 ticks make 0.44 units and round to 0, while 0.03 make 0.66 and round to 1; 3000 ticks are
  // 66000 units, held at 65535.
  const Case cases[] = {
      {0.1, 2, 3},  {0.2, 4, 6},  {0.3, 7, 10}, {0.5, 11, 16},        {0.6, 13, 19},
      {0.02, 0, 0}, {0.03, 1, 1}, {1, 22, 33},  {3000, 65535, 65535}, {65535.4, 65535, 65535}};
  for (const Case& c : cases) {
    EXPECT_EQ(toneUnits(c.clockTicks), c.units) << c.clockTicks;
    EXPECT_EQ(unitsToTicks(c.units), c.ticks) << c.clockTicks;
  }
  EXPECT_EQ(unitsToTicks(43690), 65535u);  // 3/2 of it would be 65535
  EXPECT_EQ(unitsToTicks(43691), 65535u);  // and beyond, the most an entry holds
}

TEST(MusicTiming, NoteUnitsFollowTempoAndLength) {
  EXPECT_EQ(noteUnits(120, 4), 200);
  EXPECT_EQ(noteUnits(120, 10), 80);
  // 190 * 7 = 1330, and 96000 / 1330 truncates to 72.
  EXPECT_EQ(noteUnits(190, 7), 72);
  EXPECT_EQ(noteUnits(32, 1), 3000);
  EXPECT_EQ(noteUnits(255, 64), 5);
}

TEST(MusicTiming, EachDotAddsHalfOfWhatTheLastAdded) {
  EXPECT_EQ(dottedUnits(200, 0), 200);
  EXPECT_EQ(dottedUnits(200, 1), 300);
  EXPECT_EQ(dottedUnits(200, 2), 350);
  EXPECT_EQ(dottedUnits(200, 3), 375);
  // 75 gains 37, then 18, since each half is truncated.
  EXPECT_EQ(dottedUnits(75, 1), 112);
  EXPECT_EQ(dottedUnits(75, 2), 130);
  EXPECT_EQ(dottedUnits(5, 100), 8);  // halves run out at 0
}

TEST(MusicTiming, ArticulationsSplitSoundingFromSilent) {
  struct Case {
    std::int32_t units;
    int articulation;
    std::int32_t sounding, silent;
  };
  // A staccato 7 sounds 21 / 4 = 5 units and rests 7 / 4 = 1, so the parts need not add up to the
  // whole; a 1 still sounds 1 unit and rests 0.
  const Case cases[] = {{200, kNormal, 175, 25}, {200, kStaccato, 150, 50}, {200, kLegato, 200, 0},
                        {80, kNormal, 70, 10},   {5, kNormal, 4, 0},        {1, kNormal, 1, 0},
                        {1, kStaccato, 1, 0},    {7, kStaccato, 5, 1}};
  for (const Case& c : cases) {
    const Articulated a = articulate(c.units, c.articulation);
    EXPECT_EQ(a.sounding, c.sounding) << c.units << "/" << c.articulation;
    EXPECT_EQ(a.silent, c.silent) << c.units << "/" << c.articulation;
  }
  // A normal quarter at tempo 120: 262 ticks sounding, 37 silent.
  EXPECT_EQ(unitsToTicks(175), 262u);
  // 3 / 2 of 25 truncates 37.5 to 37.
  EXPECT_EQ(unitsToTicks(25), 37u);
}

}  // namespace
}  // namespace services
