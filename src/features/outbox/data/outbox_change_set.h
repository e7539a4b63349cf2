#pragma once
// Which operations of the durable outbox the writes changed, for readers that publish changes
// instead of whole lists.

#include <QSet>
#include <QString>

namespace quillora {

// The operations one write changed, as the write itself names them: `everything` when it
// cannot name them cheaply (resumes, moves, fences and deletions of partitions), which sends
// its readers back to the whole partition.
struct OutboxTouched {
    QSet<QString> ids;
    bool everything = false;

    void add(const QString &operationId) { ids.insert(operationId); }
};

// What changed since a reader last looked. A new reader starts from the whole partition.
struct OutboxChangeSet {
    QSet<QString> ids;
    bool everything = true;

    bool isEmpty() const { return !everything && ids.isEmpty(); }
    void merge(const OutboxChangeSet &other)
    {
        everything = everything || other.everything;
        if (!everything)
            ids.unite(other.ids);
        else
            ids.clear();
    }
};

} // namespace quillora
