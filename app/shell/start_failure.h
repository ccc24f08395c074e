// Qt's own failure to start, caught where it happens. While the application
// object is made, Qt looks for a platform plugin it can load (in the
// program's folder, a qt.conf's, the environment's and its own) and lets it
// reach its display; when none starts, Qt gives a fatal message and aborts
// with a core dump. Where Qt looks and what each platform reaches are Qt's
// to know, so the program does not predict them: it lets Qt try and ends
// Qt's failure with one line of its own.
//
// While a QtStartCatch lives, a fatal message on the thread that made it
// writes one line to standard error and ends the process at once with exit
// code 1, before Qt can abort: the line `explain` gives (the program's own
// account, such as a display that does not answer), or when that is empty
// "kuvo: cannot start on the display: " with Qt's reason on one line (the
// messages Qt gave before, then its fatal text, joined with "; "; the
// addresses of Qt's objects left out). Fail() ends the same way for a
// failure Qt itself would meet only later, once a window is made (a
// platform without any screen, where Qt's abort would follow). Qt's other
// messages of that thread (info, warnings, criticals) are held meanwhile:
// when the catch ends they go out unchanged, in their order, through the
// handler that was there before, which is installed again. Debug messages
// (shown only where asked for, and wanted at once even where Qt crashes),
// every message of another thread, and every message while
// QT_FATAL_WARNINGS or QT_FATAL_CRITICALS makes Qt end at a warning pass at
// once as without the catch. One catch at a time; made and destroyed on one
// thread.
#pragma once

#include <functional>
#include <string>

class QString;

class QtStartCatch {
public:
    explicit QtStartCatch(std::function<std::string()> explain);
    ~QtStartCatch();
    QtStartCatch(const QtStartCatch&) = delete;
    QtStartCatch& operator=(const QtStartCatch&) = delete;

    // Ends the process as Qt's fatal message would, with `reason` in the
    // place of Qt's fatal text. On the thread that made the catch.
    [[noreturn]] void Fail(const QString& reason);
};
