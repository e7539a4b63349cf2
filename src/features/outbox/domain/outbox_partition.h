#pragma once
// One partition of the durable outbox: the rows of one account subject in one workspace and one
// generation of that pair.

#include <QString>

namespace quillora {

struct OutboxPartition {
    QString accountSubject;
    QString workspaceId;
    qint64 generation = 0; // at least 0

    bool operator==(const OutboxPartition &) const = default;

    // "OutboxPartition(<subject>, <workspace>, <generation>)", for logs and test output.
    QString toString() const
    {
        return QStringLiteral("OutboxPartition(%1, %2, %3)")
            .arg(accountSubject, workspaceId)
            .arg(generation);
    }
};

} // namespace quillora
