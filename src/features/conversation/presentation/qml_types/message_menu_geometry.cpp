/*
 * Turns the plain numbers and sizes QML passes into the inputs of MessageMenuLayout and its result
 * back into a map. Nothing is kept between calls, so each answer depends on its arguments alone.
 */
#include "features/conversation/presentation/qml_types/message_menu_geometry.h"

#include "features/conversation/presentation/actions/message_menu_layout.h"

namespace quillora {

namespace {

std::optional<QSizeF> shown(QSizeF size)
{
    // One positive side is enough: 120 x 0 still counts as shown, while 0 x 0 becomes an empty
    // optional.
    return size.width() > 0 || size.height() > 0 ? std::optional(size) : std::nullopt;
}

} // namespace

QVariantMap MessageMenuGeometry::place(double windowWidth, double windowHeight, double topInset,
                                       double bottomInset, QRectF anchor, bool alignEnd,
                                       double subjectInset, QSizeF strip, QSizeF subject,
                                       QSizeF card) const
{
    MessageMenuLayoutInputs in;
    in.window = QSizeF(windowWidth, windowHeight);
    in.topInset = topInset;
    in.bottomInset = bottomInset;
    in.anchor = anchor;
    in.alignEnd = alignEnd;
    in.subjectInset = subjectInset;
    in.strip = shown(strip);
    in.subject = shown(subject);
    in.card = shown(card);
    const MessageMenuLayout layout = MessageMenuLayout::of(in);
    QVariantMap out;
    // A part without a rectangle gets no key, so QML reads undefined for it, not an empty
    // rectangle.
    if (layout.strip)
        out.insert(QStringLiteral("strip"), *layout.strip);
    if (layout.subject)
        out.insert(QStringLiteral("subject"), *layout.subject);
    if (layout.card)
        out.insert(QStringLiteral("card"), *layout.card);
    return out;
}

} // namespace quillora

#include "moc_message_menu_geometry.cpp"
