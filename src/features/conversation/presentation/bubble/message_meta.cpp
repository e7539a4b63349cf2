/*
 * Works out the words, marks and sizes of a bubble's metadata row through free functions that keep
 * no state. The same text style serves measuring throughout, so the reserved room matches one font
 * size. A reserve measured here is what the inline layout weighs against the last line of the text
 * to choose between sharing that line and adding another.
 */
#include "features/conversation/presentation/bubble/message_meta.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace quillora {

QString formatMessageTime(Instant time, const QTimeZone &zone)
{
    return QDateTime::fromMSecsSinceEpoch(time.millis(), QTimeZone::utc())
        .toTimeZone(zone)
        .toString(QStringLiteral("HH:mm"));
}

DeliveryMark deliveryMarkOf(MessageDelivery delivery, MessageReceipt receipt)
{
    // Delivery is decided before the receipt: a failed or pending message returns here whatever
    // its receipt says, so the receipt counts only for a stored one.
    switch (delivery) {
    case MessageDelivery::Failed:
        return {0xE077, 12, QStringLiteral("danger"),
                QStringLiteral("Ошибка отправки — открыть действия"), true};
    case MessageDelivery::Pending:
        return {0xE087, 12, QStringLiteral("row"), QStringLiteral("Отправляется"), false};
    case MessageDelivery::Stored:
        break;
    }
    switch (receipt) {
    case MessageReceipt::Read:
        return {0xE38E, 13, QStringLiteral("read"), QStringLiteral("Прочитано"), false};
    case MessageReceipt::Delivered:
        return {0xE06C, 13, QStringLiteral("row"), QStringLiteral("Доставлено"), false};
    case MessageReceipt::Sent:
    case MessageReceipt::None:
        break;
    }
    return {0xE06C, 13, QStringLiteral("row"), QStringLiteral("Отправлено"), false};
}

TextStyleSpec metaTextStyle()
{
    TextStyleSpec style;
    style.pixelSize = 11;
    style.lineHeight = 1.35;
    return style;
}

QSizeF metaReserve(TextMeasurer &measurer, const MetaReserveInputs &in, double scale)
{
    const TextStyleSpec style = metaTextStyle();
    if (in.isDeleting)
        return {measurer.widthOf(QStringLiteral("Удаляется…"), style, scale) + 16, 14.85};
    // For an own edited message whose time measures 30 and "изменено" 50, the width is 30 + 50 + 4
    // + 21 = 105.
    double width = measurer.widthOf(in.timeText, style, scale);
    if (in.edited)
        width += measurer.widthOf(QStringLiteral("изменено"), style, scale) + 4;
    if (in.isMine)
        width += 21;
    return {width, in.isMine ? 21.0 : 14.85};
}

InlineMetaLayout inlineMetaLayout(const TextMeasure &text, double reserveWidth, double maxWidth)
{
    const double reserve = reserveWidth + 8;
    InlineMetaLayout out;
    out.textHeight = text.height;
    out.lineCount = text.lineCount;
    // Without a maximum the limit is the widest line plus the reserve, so the last line, being no
    // wider than the widest, keeps the metadata beside it.
    const double limit = maxWidth > 0 ? maxWidth : text.widestLine + reserve;
    // With a widest line of 200, a last line of 150 and a reserve of 60, a limit of 240 gives one
    // block 210 wide; a limit of 205 moves the metadata below, 200 wide and one line box higher.
    if (text.lastLineWidth + reserve <= limit) {
        out.width = std::max(text.widestLine, text.lastLineWidth + reserve);
        out.height = text.height;
    } else {
        out.metaOnOwnLine = true;
        out.width = std::max(text.widestLine, reserve);
        out.height = text.height + text.lineBox;
        ++out.lineCount;
    }
    out.width = std::ceil(std::min(out.width, limit));
    return out;
}

} // namespace quillora
