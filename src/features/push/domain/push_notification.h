#pragma once
// What the client reads from a push notification's data: `chatId` and `messageId` (both
// non-empty texts, or there is no notification), an optional `deepLink` (a chat or message link
// that takes precedence over the two ids), an optional `workspaceId`, `mentioned` (true or
// "true") and `badge` (a non-negative integer, or the text of one). Values of other types count
// as absent.

#include "core/json/json_fwd.h"
#include "features/push/domain/push_deep_link.h"

#include <optional>

namespace quillora {

struct PushNotification {
    QString chatId;
    QString messageId;
    PushDeepLink link;
    bool mentioned = false;
    std::optional<int> badge;

    static std::optional<PushNotification> fromData(const Json &data);

    // "PushNotification(chat: <id>, message: <id>, mentioned: true|false, badge: <n or ->)".
    QString toString() const;

    friend bool operator==(const PushNotification &, const PushNotification &) = default;
};

} // namespace quillora
