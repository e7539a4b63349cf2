#pragma once
// What an outbox operation does: send one chat message, or upload one file a message carries.

#include "core/util/enum_names.h"

#include <QString>

namespace quillora {

enum class OutboxKind {
    Message,
    Attachment,
};
QUILLORA_ENUM_NAMES(OutboxKind, {OutboxKind::Message, "message"},
                    {OutboxKind::Attachment, "attachment"});

// "OutboxKind.message", "OutboxKind.attachment".
inline QString outboxKindText(OutboxKind kind)
{
    return QStringLiteral("OutboxKind.") + toName(kind);
}

} // namespace quillora
