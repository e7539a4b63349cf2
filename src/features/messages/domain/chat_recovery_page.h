#pragma once
// One page of a chat's missed events, as the sync endpoint answers it.

#include "core/json/json.h"
#include "features/messages/domain/chat_event.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillora {

struct ChatRecoveryPage {
    bool resetRequired = false;
    std::optional<QString> resetReason;
    QList<ChatEvent> events;
    QString nextCursor;
    qint64 sequence = 0;
    bool hasMore = false;

    // "events" must be a list and "nextCursor" text, else the format error "recovery response
    // without events or cursor". Object entries of "events" are read in order (ones the event
    // reader refuses fail the page), other entries are skipped. A present optional member of the
    // wrong type is a TypeError.
    static ChatRecoveryPage fromJson(const Json &json);
};

} // namespace quillora
