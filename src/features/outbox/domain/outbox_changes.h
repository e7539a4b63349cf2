#pragma once
// What changed in an outbox partition since the last publication: the unfinished operations
// that were added or changed, as stored now, and the operations that left the unfinished ones
// (sent, consumed, cancelled, or gone from the partition).

#include "features/outbox/domain/durable_outbox_operation.h"

#include <QList>
#include <QStringList>

namespace quillora {

struct OutboxChanges {
    // Added or changed, in any state but sent, consumed and cancelled; ordered by creation
    // time, then identifier.
    QList<DurableOutboxOperation> changed;
    // The ids of operations published as unfinished before that are finished or gone now.
    QStringList finished;

    bool isEmpty() const { return changed.isEmpty() && finished.isEmpty(); }
};

} // namespace quillora
