#pragma once
// A timeline viewport without a screen: `rows` rows of `rowHeight` px stacked from the newest
// edge, a viewport of `height` px, and the rows within `cache` px of it built. Every operation
// answers at once; moves are recorded.

#include "features/conversation/presentation/navigation/timeline_viewport.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <functional>

namespace quillora::test {

class FakeTimelineViewport : public TimelineViewport {
public:
    int rows = 0;
    double rowHeight = 100;
    double height = 600;
    double cache = 0;
    double position = 0;
    bool positioned = true;
    int frames = 0;
    QList<double> jumps;
    QList<int> centred;
    QList<double> animatedTo;
    // Runs after each frame (a test's user scroll, or the view going).
    std::function<void()> afterFrame;

    bool hasPosition() const override { return positioned; }
    double offset() const override { return position; }
    double minExtent() const override { return 0; }
    double maxExtent() const override { return std::max(0.0, rows * rowHeight - height); }
    double viewportHeight() const override { return height; }
    bool isRowBuilt(int row) const override
    {
        if (row < 0 || row >= rows)
            return false;
        const double top = row * rowHeight;
        return top + rowHeight > position - cache && top < position + height + cache;
    }
    std::optional<int> newestBuiltRow() const override
    {
        if (rows == 0)
            return std::nullopt;
        return std::clamp(int(std::floor(std::max(0.0, position - cache) / rowHeight)), 0,
                          rows - 1);
    }
    void jumpTo(double offset) override
    {
        position = offset;
        jumps.append(offset);
    }
    void animateTo(double offset, std::chrono::milliseconds) override
    {
        position = offset;
        animatedTo.append(offset);
    }
    QCoro::Task<> nextFrame() override
    {
        ++frames;
        if (afterFrame)
            afterFrame();
        co_return;
    }
    QCoro::Task<> ensureVisibleCentred(int row) override
    {
        centred.append(row);
        position = std::clamp(row * rowHeight + rowHeight / 2 - height / 2, 0.0, maxExtent());
        co_return;
    }
};

} // namespace quillora::test
