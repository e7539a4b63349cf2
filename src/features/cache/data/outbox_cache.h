#pragma once
// The legacy per-chat outbox of one account (table `outbox`). Writes never fail their callers;
// `read` gives an empty list on any failure.

#include "features/cache/data/outbox_entry.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace quillora {

class SqliteDatabase;

class OutboxCache {
public:
    OutboxCache(std::shared_ptr<SqliteDatabase> database, QString accountKey);

    const QString &accountKey() const { return m_accountKey; }

    // The chat's entries, oldest first; rows that do not read as an entry are skipped.
    QCoro::Task<QList<OutboxEntry>> read(QString chatId);
    // Stores the entry; an existing one keeps its chat and creation time and gets the new
    // payload and failed flag.
    QCoro::Task<> remember(OutboxEntry entry);
    QCoro::Task<> forget(QString clientId);
    QCoro::Task<> forgetChat(QString chatId);

private:
    std::shared_ptr<SqliteDatabase> m_database;
    QString m_accountKey;
};

} // namespace quillora
