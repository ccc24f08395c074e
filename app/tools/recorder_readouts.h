// The wave recorder's read-outs of what the file holds: the recorded time
// "hh:mm:ss.mmm" and the samples (frames) and bytes as whole numbers with
// the thousands separators of the given locale.
//
// Pure functions of the writer's data byte count; GUI thread (QLocale).
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

struct RecordedReadouts {
    QString time;
    QString samples;
    QString bytes;
};

// "hh:mm:ss.mmm" of a duration in milliseconds; the hours are not bounded.
QString RecordedTimeText(uint64_t ms);

// The read-outs of `dataBytes` of sample data at `bytesPerSecond`, in frames
// of `blockAlign` bytes. Times are truncated to the millisecond below.
RecordedReadouts MakeRecordedReadouts(uint64_t dataBytes, uint32_t bytesPerSecond, uint16_t blockAlign,
                                      const QLocale& locale);
