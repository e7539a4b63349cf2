#pragma once
// Which operations of the durable outbox the writes changed, for readers that publish changes
// instead of whole lists.

#include "features/outbox/domain/durable_outbox_operation.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace quillora {

// The operations one write changed, as the write itself names them: `everything` when it
// cannot name them cheaply (resumes, moves, fences and deletions of partitions), which sends
// its readers back to the whole partition. A write that read a row back after changing it
// hands the row over, and one that finished an operation (sent, consumed, cancelled) says so:
// a reader then has nothing to read back for it.
struct OutboxTouched {
    QSet<QString> ids;
    bool everything = false;
    // Rows as this write left them, by id.
    QHash<QString, DurableOutboxOperation> rows;
    // Operations this write finished; a finished operation never becomes unfinished again.
    QSet<QString> finished;

    void add(const QString &operationId)
    {
        ids.insert(operationId);
        rows.remove(operationId);
    }
    void add(const DurableOutboxOperation &written)
    {
        ids.insert(written.operationId);
        DurableOutboxOperation row = written;
        row.claimedFrom.reset(); // the claim's own note, not a column
        rows.insert(written.operationId, std::move(row));
    }
    void finish(const QString &operationId)
    {
        add(operationId);
        finished.insert(operationId);
    }
};

// What changed since a reader last looked. A new reader starts from the whole partition. Of the
// changed operations, `known` holds those whose latest change came with the row it left and
// `finished` those that are finished: only the others need reading back.
struct OutboxChangeSet {
    QSet<QString> ids;
    bool everything = true;
    QHash<QString, DurableOutboxOperation> known;
    QSet<QString> finished;

    bool isEmpty() const { return !everything && ids.isEmpty(); }
    // Whether operation `id` (one of `ids`) must be read back to be published.
    bool needsRead(const QString &id) const
    {
        return !finished.contains(id) && !known.contains(id);
    }
    // Takes in the changes of a later write, which supersede what is known of its operations.
    void follow(const OutboxTouched &touched)
    {
        if (touched.everything) {
            *this = OutboxChangeSet{};
            return;
        }
        if (everything)
            return;
        for (const QString &id : touched.ids) {
            ids.insert(id);
            if (const auto row = touched.rows.constFind(id); row != touched.rows.cend())
                known.insert(id, row.value());
            else
                known.remove(id);
        }
        finished.unite(touched.finished);
        for (const QString &id : touched.finished)
            known.remove(id);
    }
    // Takes back `earlier`, changes taken before this set began (a publication that failed):
    // what this set knows of an operation is the later word.
    void merge(const OutboxChangeSet &earlier)
    {
        everything = everything || earlier.everything;
        if (everything) {
            ids.clear();
            known.clear();
            finished.clear();
            return;
        }
        for (const QString &id : earlier.ids) {
            if (ids.contains(id))
                continue;
            ids.insert(id);
            if (const auto row = earlier.known.constFind(id); row != earlier.known.cend())
                known.insert(id, row.value());
        }
        finished.unite(earlier.finished);
        for (const QString &id : earlier.finished)
            known.remove(id);
    }
};

} // namespace quillora
