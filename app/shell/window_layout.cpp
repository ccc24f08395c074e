/*
 * Computes the wave window's rectangle and each further window's corner from sizes alone. The grid
 * is fixed by the last window in the list, and rows fill from there toward the front.
 */
#include "app/shell/window_layout.h"

#include <algorithm>

namespace {
constexpr int kMargin = 5;
constexpr int kMinRowStep = 20;
}  // namespace

WindowLayout ArrangeAroundWave(const WindowLayoutInput& input) {
    int height = input.client.height() - input.toolBarHeight - input.statusHeight - kMargin;
    // A workspace smaller than its bars gives height 1, so half becomes 0 and the wave window
    // takes only its least size.
    if (height < 0) height = 1;
    const int half = height / 2;
    const int width = input.client.width() - kMargin;
    WindowLayout layout;
    layout.wave = QRect(QPoint(0, 0), QSize(width, half).expandedTo(input.waveLeast));
    const int top = std::max(half, layout.wave.height());
    layout.placed.assign(input.placed.size(), QPoint());
    if (input.documentWindows <= 1 || input.placed.empty()) return layout;

    const int others = input.documentWindows - 1;
    const QSize& first = input.placed.back();
    const int cellWidth = first.width() + 1;
    const int cellHeight = first.height() + 1;
    // At least one per row, even when one cell is wider than the workspace.
    const int perRow = std::max(1, width / cellWidth);
    int rows = others / perRow;
    if (perRow * rows < others) ++rows;
    int rowStep = 0;
    int shift = 0;
    if (rows > 1) {
        // For a client of 800x600 with bars of 30 and 20, three others of 300x150: half 272, width
        // 795, perRow 2, rows 2, rowStep 119 and shift 193, so the third window goes to (193,
        // 391).
        rowStep = std::max(kMinRowStep, (half - 2 - cellHeight) / (rows - 1));
        shift = (width - perRow * cellWidth) / (rows - 1);
    }
    int k = 0;
    for (auto i = static_cast<int>(input.placed.size()) - 1; i >= 0; --i, ++k) {
        const int row = k / perRow;
        const int column = k % perRow;
        layout.placed[static_cast<size_t>(i)] = QPoint(cellWidth * column + shift * row, top + rowStep * row);
    }
    return layout;
}
