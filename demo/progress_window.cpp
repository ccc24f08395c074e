// Shows the program's progress window over a task that moves its gauge
// slowly and runs until it is cancelled, so the window can be looked at (and
// photographed by scripts/screens) before a command of the program has to
// take that long.
//
//   progress_window [description]
#include <QApplication>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>

#include "app/tasks/long_operation_form.h"
#include "app/tasks/run_long_task.h"
#include "app/ui/form.h"

namespace {

class SlowTask final : public TLongTask {
public:
    void Execute() override {
        for (;;) {
            LongTaskCheckCancel();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (position_.load() < kMax) position_.fetch_add(1);
        }
    }
    bool HasProgress() override { return true; }
    int32_t GetMax() override { return kMax; }
    int32_t GetPosition() override { return position_.load(); }

private:
    static constexpr int32_t kMax = 400;
    std::atomic<int32_t> position_{0};
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QString description = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("song.wav");
    std::unique_ptr<TiLongOperationForm> form(ui::create<TiLongOperationForm>());
    setLongOperationForm(form.get());
    SlowTask task;
    try {
        RunLongTask(task, QStringLiteral("Processing..."), description);
    } catch (const std::runtime_error& failure) {
        std::printf("%s\n", failure.what());
    }
    return 0;
}
