#pragma once
// What the scrolling rules read and do on the timeline list. Offsets count from the newest edge:
// offset 0 shows the newest row at the bottom and the maximum extent shows the top of the
// history. Rows are those of TimelineRowsModel (row 0 the newest). The list's own adapter
// converts its coordinates; tests use a fake that answers at once.

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace quillora {

class TimelineViewport {
public:
    virtual ~TimelineViewport() = default;

    // The list is laid out and can scroll; before that nothing below is meaningful.
    virtual bool hasPosition() const = 0;
    virtual double offset() const = 0;
    virtual double minExtent() const = 0;
    virtual double maxExtent() const = 0;
    virtual double viewportHeight() const = 0;
    // The row's delegate exists now.
    virtual bool isRowBuilt(int row) const = 0;
    // The newest row whose delegate exists; none when no row is built.
    virtual std::optional<int> newestBuiltRow() const = 0;
    // Moves at once, without animation.
    virtual void jumpTo(double offset) = 0;
    // Animates to `offset` with the ease-out curve (the go-to-newest move).
    virtual void animateTo(double offset, std::chrono::milliseconds duration) = 0;
    // Completes once the next frame has been drawn: the rows at the new offset are built.
    virtual QCoro::Task<> nextFrame() = 0;
    // Brings a built row to the middle of the viewport over 240 ms with the ease-out curve.
    virtual QCoro::Task<> ensureVisibleCentred(int row) = 0;
};

} // namespace quillora
