/*
 * Formats the recorder's counters from the byte count alone. Milliseconds come from the byte rate
 * and frames from the block size, and each is 0 when its divisor is 0.
 */
#include "app/tools/recorder_readouts.h"

QString RecordedTimeText(uint64_t ms) {
    const uint64_t hours = ms / 3600000;
    // Worked example: 3723456 ms gives 1 h, 2 min, 3 s and 456 ms, shown as "01:02:03.456".
    const uint64_t minutes = ms % 3600000 / 60000;
    const uint64_t seconds = ms % 60000 / 1000;
    const uint64_t millis = ms % 1000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(millis, 3, 10, QLatin1Char('0'));
}

RecordedReadouts MakeRecordedReadouts(uint64_t dataBytes, uint32_t bytesPerSecond, uint16_t blockAlign,
                                      const QLocale& locale) {
    // Worked example: 88200 bytes at 44100 bytes/s give 2000 ms.
    const uint64_t ms = bytesPerSecond ? dataBytes * 1000 / bytesPerSecond : 0;
    const uint64_t frames = blockAlign ? dataBytes / blockAlign : 0;
    return RecordedReadouts{RecordedTimeText(ms), locale.toString(static_cast<qulonglong>(frames)),
                            locale.toString(static_cast<qulonglong>(dataBytes))};
}
