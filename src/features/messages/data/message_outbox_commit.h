#pragma once
// What the message transport announces when the server accepted an outbox operation: the
// operation that was executed and the server's message. Delivered synchronously, before the
// scheduler records the operation as sent.

#include "features/messages/domain/message.h"

#include <QString>

namespace quillora {

struct MessageOutboxCommit {
    QString operationId;
    Message message;
};

} // namespace quillora
