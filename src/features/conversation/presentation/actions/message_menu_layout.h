#pragma once
// Where the touch form of the message menu puts its three children: the reaction strip, the
// lifted copy of the pressed item ("subject") and the card of rows. The group is centred in the
// window's safe area, whatever the anchor's height; horizontally each child follows the anchor
// (its right edge for own messages), the card follows the subject less its inset (so it lines up
// with an incoming bubble and not with its avatar column), and a child too wide for the window is
// centred.

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace quillora {

struct MessageMenuLayoutInputs {
    QSizeF window;
    double topInset = 0;
    double bottomInset = 0;
    QRectF anchor;
    bool alignEnd = false;
    double subjectInset = 0;
    // The children's natural sizes; none for a child that is not shown.
    std::optional<QSizeF> strip;
    std::optional<QSizeF> subject;
    std::optional<QSizeF> card;
};

struct MessageMenuLayout {
    std::optional<QRectF> strip;
    std::optional<QRectF> subject;
    std::optional<QRectF> card;

    static MessageMenuLayout of(const MessageMenuLayoutInputs &in);
};

} // namespace quillora
