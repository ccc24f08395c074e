/*
 * Checks the pure formatting helpers behind the recorder's read-outs and its level bars. These are
 * the elapsed time text, the sample and byte counters written with the locale's thousands
 * separator, and the mapping from a level in dB to a bar position.
 */
#include "app/tools/recorder_readouts.h"

#include <gtest/gtest.h>

#include "app/tools/level_bars.h"

namespace {

// The hour field is padded to two digits, but 100 hours still prints all three digits.
TEST(RecorderReadouts, TheTimeIsHoursMinutesSecondsAndMilliseconds) {
    const struct {
        uint64_t ms;
        const char* text;
    } cases[] = {
        {0, "00:00:00.000"},        {2500, "00:00:02.500"},      {59999, "00:00:59.999"},
        {60000, "00:01:00.000"},    {3599999, "00:59:59.999"},   {3600000, "01:00:00.000"},
        {100 * 3600000ull + 1, "100:00:00.001"},
    };
    for (const auto& c : cases) EXPECT_EQ(RecordedTimeText(c.ms), QString::fromLatin1(c.text)) << c.ms;
}

TEST(RecorderReadouts, CountersFollowTheLocalesThousandsSeparators) {
    const struct {
        QLocale locale;
        const char* samples;
        const char* bytes;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "55,125", "110,250"},
        {QLocale(QLocale::German, QLocale::Germany), "55.125", "110.250"},
    };
    for (const auto& c : cases) {
        // 110250 bytes at 44100 bytes a second is 2.5 s. At 2 bytes per frame that is 55125
        // samples.
        const RecordedReadouts readouts = MakeRecordedReadouts(110250, 44100, 2, c.locale);
        EXPECT_EQ(readouts.time, QStringLiteral("00:00:02.500"));
        EXPECT_EQ(readouts.samples, QString::fromLatin1(c.samples));
        EXPECT_EQ(readouts.bytes, QString::fromLatin1(c.bytes));
    }
}

TEST(RecorderReadouts, TheTimeOfLongRecordingsIsWorkedOutIn64Bits) {
    // 4 GB at 44100 Hz stereo 16 bits: the product with 1000 passes 32 bits.
    const RecordedReadouts readouts = MakeRecordedReadouts(4294967294ull, 176400, 4, QLocale::c());
    // 4294967294 / 176400 = 24347 s and 156494 bytes left over, which is 0.887 s truncated. 24347
    // s = 6 h 45 min 47 s.
    EXPECT_EQ(readouts.time, QStringLiteral("06:45:47.887"));
}

// The position is (dB + 40) * 6, truncated toward zero and not clamped. -0.1 gives 239.4, so 239.
// -40.1 gives -0.6, so 0. -90.309 gives -301.854, so -301. 3 dB gives 258, above the 240 of 0 dB.
TEST(RecorderLevelBars, APositionIsSixStepsPerDbAboveMinusFortyTruncated) {
    const struct {
        float db;
        int position;
    } cases[] = {{0.0f, 240}, {-40.0f, 0}, {-5.0f, 210}, {-0.1f, 239}, {3.0f, 258}, {-90.309f, -301}, {-40.1f, 0}};
    for (const auto& c : cases) EXPECT_EQ(LevelBarPosition(c.db), c.position) << c.db;
}

}  // namespace
