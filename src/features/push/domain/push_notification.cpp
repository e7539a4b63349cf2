/*
 * Reads a notification out of loosely typed push data. fromData() gives up only when one of the
 * two ids is missing, lets a parsed deep link override them inside the link, and leaves the
 * optional fields at their absent values instead of failing.
 */
#include "features/push/domain/push_notification.h"

#include "core/json/json.h"

#include <limits>

namespace quillora {

namespace {

std::optional<QString> nonEmptyText(const Json &data, std::string_view key)
{
    auto text = lenientString(data, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

std::optional<int> badgeOf(const Json &data)
{
    // The text is tried only when no integer can be read. " 7 " passes the text path as 7, while
    // -1 or a count above the int range gives no badge, which keeps the narrowing at the end
    // lossless.
    std::optional<qint64> count = lenientInt(data, "badge");
    if (!count) {
        if (const auto text = lenientString(data, "badge")) {
            bool ok = false;
            const qint64 parsed = text->trimmed().toLongLong(&ok, 10);
            if (ok)
                count = parsed;
        }
    }
    if (!count || *count < 0 || *count > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*count);
}

} // namespace

QString PushNotification::toString() const
{
    // One arg() call fills all places in a single pass, so a "%2" inside an id is not expanded.
    return QStringLiteral("PushNotification(chat: %1, message: %2, mentioned: %3, badge: %4)")
        .arg(chatId, messageId, mentioned ? QStringLiteral("true") : QStringLiteral("false"),
             badge ? QString::number(*badge) : QStringLiteral("-"));
}

std::optional<PushNotification> PushNotification::fromData(const Json &data)
{
    const auto chatId = nonEmptyText(data, "chatId");
    const auto messageId = nonEmptyText(data, "messageId");
    if (!chatId || !messageId)
        return std::nullopt;
    const std::optional<PushDeepLink> parsed = PushDeepLink::parse(lenientString(data, "deepLink"));

    PushNotification notification;
    notification.chatId = *chatId;
    notification.messageId = *messageId;
    notification.link.chatId = parsed ? parsed->chatId : *chatId;
    // A link to a chat alone takes the data's message id, so link.messageId is set in every
    // notification returned.
    notification.link.messageId = parsed && parsed->messageId ? parsed->messageId : messageId;
    notification.link.workspaceId = nonEmptyText(data, "workspaceId");
    const Json *mentioned = findMember(data, "mentioned");
    notification.mentioned = mentioned
                             && ((mentioned->is_boolean() && mentioned->get<bool>())
                                 || (mentioned->is_string() && mentioned->get<std::string>() == "true"));
    notification.badge = badgeOf(data);
    return notification;
}

} // namespace quillora
