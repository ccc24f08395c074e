#include "app/shell/start_failure.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// A message with its own copy of where it came from: Qt's context points
// at text that need not outlive the call.
struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

struct CatchState {
    // Read by every thread that gives a message while the catch is in.
    std::atomic<QtMessageHandler> previous{nullptr};
    std::atomic<std::thread::id> owner{};
    // The owner's alone.
    bool holdMessages = false;
    std::function<std::string()> explain;
    std::vector<HeldMessage> held;
};

CatchState& state() {
    static CatchState catchState;
    return catchState;
}

const char* textOrNull(const QByteArray& text) { return text.isNull() ? nullptr : text.constData(); }

// Qt's text on one line, without the addresses Qt prints of its own
// objects (a hexadecimal number longer than 32 bits: of no use to the user,
// and different at every run).
QString oneLineOf(const QString& text) {
    static const QRegularExpression address(QStringLiteral("\\s*\\b0x[0-9A-Fa-f]{9,16}\\b"));
    return QString(text).remove(address).simplified();
}

// One of Qt's messages before the last as a part of the line, without the
// full stop that the next part's "; " stands for.
QString reasonPart(const QString& text) {
    QString part = oneLineOf(text);
    if (part.endsWith(QLatin1Char('.'))) part.chop(1);
    return part;
}

[[noreturn]] void endWithOneLine(CatchState& catchState, const QString& failure) {
    std::string line = catchState.explain ? catchState.explain() : std::string();
    if (line.empty()) {
        QStringList reasons;
        for (const HeldMessage& message : catchState.held) reasons << reasonPart(message.text);
        reasons << oneLineOf(failure);
        reasons.removeAll(QString());
        line = "kuvo: cannot start on the display: " + reasons.join(QStringLiteral("; ")).toLocal8Bit().toStdString();
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    // Qt is half made: no exit handler or static destructor may run on it.
    ::_exit(1);
}

void catchMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    CatchState& catchState = state();
    QtMessageHandler previous = catchState.previous.load();
    // Only between the handler's installing and the keeping of the one it
    // replaced, on another thread.
    while (!previous) {
        std::this_thread::yield();
        previous = catchState.previous.load();
    }
    if (std::this_thread::get_id() == catchState.owner.load()) {
        if (type == QtFatalMsg) endWithOneLine(catchState, text);
        if (type != QtDebugMsg && catchState.holdMessages) {
            catchState.held.push_back(HeldMessage{type, QByteArray(context.file), context.line,
                                                  QByteArray(context.function), QByteArray(context.category), text});
            return;
        }
    }
    previous(type, context, text);
}

}  // namespace

QtStartCatch::QtStartCatch(std::function<std::string()> explain) {
    CatchState& catchState = state();
    catchState.explain = std::move(explain);
    catchState.held.clear();
    catchState.holdMessages =
        qEnvironmentVariableIsEmpty("QT_FATAL_WARNINGS") && qEnvironmentVariableIsEmpty("QT_FATAL_CRITICALS");
    catchState.owner.store(std::this_thread::get_id());
    catchState.previous.store(nullptr);
    catchState.previous.store(qInstallMessageHandler(catchMessage));
}

QtStartCatch::~QtStartCatch() {
    CatchState& catchState = state();
    catchState.owner.store(std::thread::id());
    qInstallMessageHandler(catchState.previous.load());
    const std::vector<HeldMessage> held = std::move(catchState.held);
    catchState.held.clear();
    catchState.explain = nullptr;
    // Through Qt's own path, as they would have gone without the catch.
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(textOrNull(message.file), message.line, textOrNull(message.function),
                                         textOrNull(message.category));
        qt_message_output(message.type, context, message.text);
    }
}

void QtStartCatch::Fail(const QString& reason) { endWithOneLine(state(), reason); }
