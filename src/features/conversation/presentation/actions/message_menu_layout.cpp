/*
 * Computes the rectangles of the touch menu's children from their natural sizes, without any
 * state. Heights are settled first: the strip, then the card, then the subject from what is left.
 * One y then runs down the group while xAgainst places each child sideways.
 */
#include "features/conversation/presentation/actions/message_menu_layout.h"

#include <algorithm>

namespace quillora {

namespace {

// The inner max keeps the upper bound from going below 0, where std::clamp would be undefined.
QSizeF capped(QSizeF natural, double maxWidth, double maxHeight)
{
    return {std::clamp(natural.width(), 0.0, std::max(0.0, maxWidth)),
            std::clamp(natural.height(), 0.0, std::max(0.0, maxHeight))};
}

// x of a child `w` wide against `r`: its right edge for own messages, else its left edge, kept
// 8 px inside the window; centred when the window is not 16 px wider than the child.
double xAgainst(const QRectF &r, double w, double windowWidth, bool alignEnd)
{
    const double x = alignEnd ? r.right() - w : r.left();
    // Above 16 the upper bound stays greater than 8, so the clamp is valid: window 400, child 300
    // and left edge 150 give 92.
    if (windowWidth - w > 16)
        return std::clamp(x, 8.0, windowWidth - w - 8);
    return std::max(0.0, (windowWidth - w) / 2);
}

} // namespace

MessageMenuLayout MessageMenuLayout::of(const MessageMenuLayoutInputs &in)
{
    const double W = in.window.width();
    const double H = in.window.height();
    const double top = in.topInset + 8;
    const double bottomLimit = H - in.bottomInset - 8;
    const double available = std::max(0.0, bottomLimit - top);

    const std::optional<QSizeF> strip =
        in.strip ? std::optional(capped(*in.strip, W - 16, H)) : std::nullopt;
    const std::optional<QSizeF> card =
        in.card ? std::optional(capped(*in.card, W - 16, 0.52 * available)) : std::nullopt;
    const double stripHeight = strip ? strip->height() : 0;
    const double cardHeight = card ? card->height() : 0;
    const double gaps = (strip ? 8.0 : 0.0) + (card ? 8.0 : 0.0);
    // The subject gives way to the others: of 600 available, a strip of 44, a card of 312 (the 52%
    // cap) and gaps of 16 leave it 228.
    const std::optional<QSizeF> subject =
        in.subject ? std::optional(capped(*in.subject, W - 16,
                                          std::min(360.0, available - stripHeight - cardHeight
                                                              - gaps)))
                   : std::nullopt;
    const double subjectHeight = subject ? subject->height() : 0;
    const double total = stripHeight + subjectHeight + cardHeight + gaps;
    // A group taller than the available space starts at `top` and runs over at the bottom.
    double y = std::clamp(top + (available - total) / 2, top, std::max(top, bottomLimit - total));

    MessageMenuLayout out;
    if (strip) {
        out.strip = QRectF(QPointF(xAgainst(in.anchor, strip->width(), W, in.alignEnd), y), *strip);
        y += strip->height() + 8;
    }
    QRectF cardAgainst = in.anchor;
    if (subject) {
        const double x = xAgainst(in.anchor, subject->width(), W, in.alignEnd);
        out.subject = QRectF(QPointF(x, y), *subject);
        // Only the left edge moves by the inset; the right edge stays, so own messages line up as
        // before.
        cardAgainst = QRectF(x + in.subjectInset, y,
                             std::max(0.0, subject->width() - in.subjectInset), subject->height());
        y += subject->height() + 8;
    }
    if (card)
        out.card = QRectF(QPointF(xAgainst(cardAgainst, card->width(), W, in.alignEnd), y), *card);
    return out;
}

} // namespace quillora
