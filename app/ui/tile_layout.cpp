#include "app/ui/tile_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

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

QSize neededSize(const TiledWindow& window) { return window.fixed ? window.size : window.least; }

// Every order of the windows behind the front one is tried up to this many
// windows (7! orders of at most 8 x 8 steps each).
constexpr size_t kEveryOrderUpTo = 8;

// A cut of the windows, in the order tried, into rows: where each row
// starts, and the height of them all.
struct RowCut {
    std::vector<size_t> starts;
    int64_t height = 0;
};

// The cut of `needed` into rows within `width` of the least height, of
// equal ones the one whose last rows are the shortest; none when a window
// is wider.
std::optional<RowCut> lowestCut(const std::vector<QSize>& needed, int width) {
    const size_t count = needed.size();
    constexpr int64_t kNone = -1;
    // lowest[k]: the least height of the first k windows; from[k]: where
    // the last of those rows starts.
    std::vector<int64_t> lowest(count + 1, kNone);
    std::vector<size_t> from(count + 1, 0);
    lowest[0] = 0;
    for (size_t end = 1; end <= count; ++end) {
        int64_t rowWidth = 0;
        int rowHeight = 0;
        for (size_t start = end; start-- > 0;) {
            rowWidth += needed[start].width();
            if (rowWidth > width) break;
            rowHeight = std::max(rowHeight, needed[start].height());
            if (lowest[start] == kNone) continue;
            const int64_t height = lowest[start] + rowHeight;
            if (lowest[end] == kNone || height < lowest[end]) {
                lowest[end] = height;
                from[end] = start;
            }
        }
    }
    if (lowest[count] == kNone) return std::nullopt;
    RowCut cut{{}, lowest[count]};
    for (size_t end = count; end > 0; end = from[end]) cut.starts.insert(cut.starts.begin(), from[end]);
    return cut;
}

// `spare` pixels shared evenly by the parts that grow, or by all where none
// does; the last of them takes what the division leaves over.
std::vector<int> sharesOf(int spare, std::vector<bool> grows) {
    if (std::none_of(grows.begin(), grows.end(), [](bool g) { return g; })) grows.assign(grows.size(), true);
    const auto growing = static_cast<int>(std::count(grows.begin(), grows.end(), true));
    std::vector<int> shares(grows.size(), 0);
    size_t last = 0;
    for (size_t i = 0; i < grows.size(); ++i) {
        if (!grows[i]) continue;
        shares[i] = spare / growing;
        last = i;
    }
    if (!shares.empty()) shares[last] += spare - spare / growing * growing;
    return shares;
}

// The windows taken in `order` in rows over `area`, their places in the
// windows' own order; none when they do not fit so.
std::optional<std::vector<QRect>> rowsInOrder(const std::vector<TiledWindow>& windows, const std::vector<size_t>& order,
                                              QSize area) {
    std::vector<QSize> needed;
    for (size_t index : order) needed.push_back(neededSize(windows[index]));
    const std::optional<RowCut> cut = lowestCut(needed, area.width());
    if (!cut || cut->height > area.height()) return std::nullopt;

    const size_t rows = cut->starts.size();
    const auto rowEnd = [&](size_t row) { return row + 1 < rows ? cut->starts[row + 1] : order.size(); };
    std::vector<int> rowHeights(rows, 0);
    std::vector<bool> rowGrows(rows, false);
    for (size_t row = 0; row < rows; ++row)
        for (size_t at = cut->starts[row]; at < rowEnd(row); ++at) {
            rowHeights[row] = std::max(rowHeights[row], needed[at].height());
            if (!windows[order[at]].fixed) rowGrows[row] = true;
        }
    const std::vector<int> extraHeights = sharesOf(area.height() - static_cast<int>(cut->height), rowGrows);

    std::vector<QRect> places(windows.size());
    int top = 0;
    for (size_t row = 0; row < rows; ++row) {
        const int height = rowHeights[row] + extraHeights[row];
        int spareWidth = area.width();
        std::vector<bool> grows;
        for (size_t at = cut->starts[row]; at < rowEnd(row); ++at) {
            spareWidth -= needed[at].width();
            grows.push_back(!windows[order[at]].fixed);
        }
        const std::vector<int> extraWidths = sharesOf(spareWidth, grows);
        int left = 0;
        for (size_t at = cut->starts[row]; at < rowEnd(row); ++at) {
            const TiledWindow& window = windows[order[at]];
            const int width = needed[at].width() + extraWidths[at - cut->starts[row]];
            places[order[at]] = QRect(QPoint(left, top), window.fixed ? window.size : QSize(width, height));
            left += width;
        }
        top += height;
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

std::optional<std::vector<QRect>> TileInRows(const std::vector<TiledWindow>& windows, QSize area) {
    if (windows.empty()) return std::vector<QRect>();
    std::vector<size_t> order(windows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    if (windows.size() <= kEveryOrderUpTo) {
        do {
            if (auto places = rowsInOrder(windows, order, area)) return places;
        } while (std::next_permutation(order.begin() + 1, order.end()));
        return std::nullopt;
    }
    if (auto places = rowsInOrder(windows, order, area)) return places;
    std::stable_sort(order.begin() + 1, order.end(), [&](size_t a, size_t b) {
        return neededSize(windows[a]).height() > neededSize(windows[b]).height();
    });
    return rowsInOrder(windows, order, area);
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
