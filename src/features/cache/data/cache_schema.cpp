/*
 * Builds the cache database's tables step by step, so that a new file and an old one end up with
 * the same layout by the same path. migrateCache picks the steps a file still needs and wraps each
 * in a transaction; runCacheMigrationStep maps a step number to its SQL or to a helper that runs
 * it. Rows hang on `accounts` and `chats` through foreign keys, so deleting a parent row clears
 * what depends on it. SQLite does this only on connections that have foreign keys switched on.
 */
#include "features/cache/data/cache_schema.h"

#include "core/storage/sqlite_connection.h"

namespace quillora {

namespace {

// Version 1: the account partition of the chat list, timelines and the legacy outbox.
void createAccountTables(SqliteConnection &c)
{
    // Deleting a `chats` row takes its messages and its cursor with it, and deleting an `accounts`
    // row takes everything of that account. `outbox` refers to the account alone, so a queued
    // entry outlives the removal of its chat from the list. The index keeps a chat's messages in
    // sequence order, then by creation time.
    c.exec(QStringLiteral(R"sql(
CREATE TABLE accounts (
  account_key TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE chats (
  account_key TEXT NOT NULL,
  chat_id TEXT NOT NULL,
  payload TEXT NOT NULL,
  PRIMARY KEY (account_key, chat_id),
  FOREIGN KEY (account_key) REFERENCES accounts (account_key) ON DELETE CASCADE
);
CREATE TABLE account_cursors (
  account_key TEXT PRIMARY KEY REFERENCES accounts (account_key) ON DELETE CASCADE,
  cursor TEXT,
  sequence INTEGER,
  fetched_at INTEGER NOT NULL
);
CREATE TABLE messages (
  account_key TEXT NOT NULL,
  chat_id TEXT NOT NULL,
  message_id TEXT NOT NULL,
  sequence INTEGER,
  created_at INTEGER NOT NULL,
  payload TEXT NOT NULL,
  PRIMARY KEY (account_key, chat_id, message_id),
  FOREIGN KEY (account_key, chat_id) REFERENCES chats (account_key, chat_id) ON DELETE CASCADE
);
CREATE INDEX messages_by_position ON messages (account_key, chat_id, sequence, created_at);
CREATE TABLE chat_cursors (
  account_key TEXT NOT NULL,
  chat_id TEXT NOT NULL,
  cursor TEXT,
  sequence INTEGER,
  fetched_at INTEGER NOT NULL,
  PRIMARY KEY (account_key, chat_id),
  FOREIGN KEY (account_key, chat_id) REFERENCES chats (account_key, chat_id) ON DELETE CASCADE
);
CREATE TABLE outbox (
  account_key TEXT NOT NULL,
  client_id TEXT NOT NULL,
  chat_id TEXT NOT NULL,
  payload TEXT NOT NULL,
  failed INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (account_key, client_id),
  FOREIGN KEY (account_key) REFERENCES accounts (account_key) ON DELETE CASCADE
);
CREATE INDEX outbox_by_chat ON outbox (account_key, chat_id, created_at);
)sql"));
}

// Steps 2 and 4 share this text so that the table is the same whichever of them creates it. True
// gives `CREATE TABLE IF NOT EXISTS delivery_reports`, false gives `CREATE TABLE
// delivery_reports`, which fails if the table is already there.
QString deliveryReportsTable(bool ifMissing)
{
    return QStringLiteral(R"sql(
CREATE TABLE %1delivery_reports (
  account_key TEXT NOT NULL,
  chat_id TEXT NOT NULL,
  sequence INTEGER NOT NULL,
  PRIMARY KEY (account_key, chat_id),
  FOREIGN KEY (account_key, chat_id) REFERENCES chats (account_key, chat_id) ON DELETE CASCADE
);
)sql")
        .arg(ifMissing ? QStringLiteral("IF NOT EXISTS ") : QString());
}

// Version 2: delivered markers and the gazebo cache.
void createDeliveryAndGazeboTables(SqliteConnection &c)
{
    c.exec(deliveryReportsTable(false));
    c.exec(QStringLiteral(R"sql(
CREATE TABLE gazebos (
  account_key TEXT NOT NULL,
  gazebo_id TEXT NOT NULL,
  payload TEXT NOT NULL,
  PRIMARY KEY (account_key, gazebo_id),
  FOREIGN KEY (account_key) REFERENCES accounts (account_key) ON DELETE CASCADE
);
CREATE TABLE gazebo_recovery (
  account_key TEXT PRIMARY KEY REFERENCES accounts (account_key) ON DELETE CASCADE,
  cursor TEXT,
  fetched_at INTEGER NOT NULL
);
CREATE TABLE gazebo_seen_events (
  account_key TEXT NOT NULL,
  event_id TEXT NOT NULL,
  PRIMARY KEY (account_key, event_id),
  FOREIGN KEY (account_key) REFERENCES accounts (account_key) ON DELETE CASCADE
);
)sql"));
}

// Version 13: a thread's cached window hangs on a row of its own in `chats`, marked with its
// parent chat: the list never reads or prunes such a row, and it goes (with its window) when
// its parent chat leaves the list.
void addThreadRows(SqliteConnection &c)
{
    // Rows that exist before this step get a null parent and so count as list chats. Example: when
    // c1 is deleted and t1 has c1 as its parent, the trigger deletes t1, and the foreign keys then
    // clear t1's messages. The WHEN test keeps the deletion of a thread row from looking for
    // children of its own. The partial index holds thread rows only.
    c.exec(QStringLiteral(R"sql(
ALTER TABLE chats ADD COLUMN parent_chat_id TEXT;
CREATE INDEX chats_by_parent ON chats (account_key, parent_chat_id)
  WHERE parent_chat_id IS NOT NULL;
CREATE TRIGGER chats_threads_follow_parent AFTER DELETE ON chats
WHEN old.parent_chat_id IS NULL
BEGIN
  DELETE FROM chats WHERE account_key = old.account_key AND parent_chat_id = old.chat_id;
END;
)sql"));
}

} // namespace

QStringList requiredCacheTables()
{
    // This is a selection, not the full layout: the cursor, delivery report and gazebo tables,
    // among others, are not in it.
    return {QStringLiteral("accounts"),
            QStringLiteral("chats"),
            QStringLiteral("messages"),
            QStringLiteral("outbox_partitions"),
            QStringLiteral("outbox_chat_ordinals"),
            QStringLiteral("durable_outbox_operations"),
            QStringLiteral("durable_outbox_dependencies"),
            QStringLiteral("durable_outbox_generation_counters"),
            QStringLiteral("durable_outbox_moved_sends")};
}

// Files already at or above a step's number never run it again, so a layout change needs a new
// step at the end; editing an old one would reach only files that are still below it.
void runCacheMigrationStep(SqliteConnection &c, int step)
{
    switch (step) {
    case 1:
        createAccountTables(c);
        break;
    case 2:
        createDeliveryAndGazeboTables(c);
        break;
    case 3:
        c.exec(QStringLiteral("ALTER TABLE gazebo_recovery ADD COLUMN sequence INTEGER"));
        break;
    case 4:
        // Some version-3 files were written without it.
        c.exec(deliveryReportsTable(true));
        break;
    case 5:
        createDurableOutbox(c);
        break;
    case 6:
        c.exec(QStringLiteral("ALTER TABLE durable_outbox_operations ADD COLUMN result_json TEXT"));
        break;
    case 7:
        // Files that reached version 5 or 6 before the counters existed.
        createOutboxGenerationCounters(c);
        break;
    case 8:
        createInviteLinks(c);
        break;
    case 9:
        createRecentGifs(c);
        break;
    case 10:
        createMovedSends(c);
        break;
    case 11:
        addPartitionUserIds(c);
        break;
    case 12:
        createOutboxWorkIndexes(c);
        break;
    case 13:
        addThreadRows(c);
        break;
    default:
        // A number without a case changes nothing, yet migrateCache would still stamp the file
        // with it. Raise kCacheSchemaVersion only together with its new case.
        break;
    }
}

void migrateCache(SqliteConnection &c, int fromVersion, int toVersion)
{
    // Steps run in rising order because later ones alter tables made by earlier ones. Example:
    // from 3 to 13 runs steps 4 to 13, from 0 runs them all, and from 13 runs none. A file newer
    // than `toVersion` is left untouched.
    for (int step = 1; step <= kCacheSchemaVersion; ++step) {
        if (fromVersion >= step || toVersion < step)
            continue;
        // A failure in either call undoes both, so the stored version never claims a step that was
        // not completed.
        c.transaction([&] {
            runCacheMigrationStep(c, step);
            c.setUserVersion(step);
        });
    }
}

} // namespace quillora
