#include "app/ui/tile_layout.h"

#include <algorithm>
#include <cmath>

namespace {

// The column counts to try, the squarest grid first, then the wider ones,
// then the taller ones.
std::vector<int> tileColumnChoices(int count) {
    const int squarest = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count)))));
    std::vector<int> choices;
    for (int columns = squarest; columns <= count; ++columns) choices.push_back(columns);
    for (int columns = squarest - 1; columns >= 1; --columns) choices.push_back(columns);
    return choices;
}

std::optional<std::vector<QRect>> tileWithColumns(const std::vector<TiledWindow>& windows, QSize area, int columns) {
    const int count = static_cast<int>(windows.size());
    const int rows = (count + columns - 1) / columns;
    const int cellWidth = area.width() / columns;
    const int cellHeight = area.height() / rows;
    std::vector<QRect> places;
    for (int i = 0; i < count; ++i) {
        const TiledWindow& window = windows[static_cast<size_t>(i)];
        const int column = i % columns;
        const int row = i / columns;
        // The last column and row take what the division leaves over.
        const int width = column == columns - 1 ? area.width() - column * cellWidth : cellWidth;
        const int height = row == rows - 1 ? area.height() - row * cellHeight : cellHeight;
        const QSize needed = window.fixed ? window.size : window.least;
        if (needed.width() > width || needed.height() > height) return std::nullopt;
        const QPoint corner(column * cellWidth, row * cellHeight);
        places.emplace_back(corner, window.fixed ? window.size : QSize(width, height));
    }
    return places;
}

}  // namespace

std::optional<std::vector<QRect>> TileInGrid(const std::vector<TiledWindow>& windows, QSize area) {
    if (windows.empty()) return std::vector<QRect>();
    for (int columns : tileColumnChoices(static_cast<int>(windows.size())))
        if (auto places = tileWithColumns(windows, area, columns)) return places;
    return std::nullopt;
}

std::vector<QRect> CascadeByCaptions(const std::vector<TiledWindow>& backToFront, QSize area, int step) {
    std::vector<QRect> places;
    int offset = 0;
    for (const TiledWindow& window : backToFront) {
        QSize size = window.size;
        if (!window.fixed) {
            const QSize room(std::max(0, area.width() - offset), std::max(0, area.height() - offset));
            size = size.boundedTo(room).expandedTo(window.least);
        }
        places.emplace_back(QPoint(offset, offset), size);
        offset += step;
    }
    return places;
}
