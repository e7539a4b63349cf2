// Schema steps of the durable outbox (version 5 on) and of the small tables added after it.

#include "features/cache/data/cache_schema.h"

#include "core/storage/sqlite_connection.h"

namespace quillora {

// Raises each counter to at least one above the highest generation present. Partitions 0, 1 and 4
// give 5, while a counter already at 7 stays at 7, so repeating the step is harmless and a number
// is not handed out again after its partition is gone. An account and workspace without partitions
// gets no row here.
void backfillOutboxGenerationCounters(SqliteConnection &c)
{
    // "WHERE true" keeps SQLite from reading ON CONFLICT as part of the SELECT.
    c.exec(QStringLiteral(R"sql(
INSERT INTO durable_outbox_generation_counters (account_subject, workspace_id, next_generation)
SELECT account_subject, workspace_id, MAX(generation) + 1
  FROM outbox_partitions WHERE true
  GROUP BY account_subject, workspace_id
ON CONFLICT (account_subject, workspace_id)
  DO UPDATE SET next_generation = MAX(next_generation, excluded.next_generation);
)sql"));
}

// Needs outbox_partitions to exist already, because the backfill selects from it.
void createOutboxGenerationCounters(SqliteConnection &c)
{
    c.exec(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS durable_outbox_generation_counters (
  account_subject TEXT NOT NULL,
  workspace_id TEXT NOT NULL,
  next_generation INTEGER NOT NULL CHECK (next_generation >= 0),
  PRIMARY KEY (account_subject, workspace_id)
);
)sql"));
    // Runs even when the table was there before, so counters that lag behind the partitions catch
    // up.
    backfillOutboxGenerationCounters(c);
}

// Creates the partitions first, then the counters and the tables that refer to them. Each
// statement tolerates objects that exist, so the step can run again, but IF NOT EXISTS does not
// compare definitions: a column or CHECK edited here does not reach a database that already has
// the table. Such a change needs a step of its own, as addPartitionUserIds is.
void createDurableOutbox(SqliteConnection &c)
{
    // The generation is part of the key, so one account and workspace can have several partitions
    // side by side; is_latest marks the current one.
    c.exec(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS outbox_partitions (
  account_subject TEXT NOT NULL,
  workspace_id TEXT NOT NULL,
  generation INTEGER NOT NULL CHECK (generation >= 0),
  is_latest INTEGER NOT NULL DEFAULT 0 CHECK (is_latest IN (0, 1)),
  created_at INTEGER NOT NULL,
  PRIMARY KEY (account_subject, workspace_id, generation)
);
)sql"));
    // Has to come after the partitions table and does not depend on the tables below.
    createOutboxGenerationCounters(c);
    // The partial unique index allows one latest partition per account and workspace, so the old
    // mark must be cleared before a new one is set. States with work under way need a lease owner
    // and expiry in the same update. Chat and ordinal are both set or both null; SQLite treats
    // nulls as distinct, so operations without a chat do not collide in the UNIQUE rule. The
    // trigger fires when an UPDATE names a listed column, even with an unchanged value: updates
    // may set only state, attempt, lease, failure, progress and time of update.
    c.exec(QStringLiteral(R"sql(
CREATE UNIQUE INDEX IF NOT EXISTS outbox_latest_partition
  ON outbox_partitions (account_subject, workspace_id) WHERE is_latest = 1;
CREATE TABLE IF NOT EXISTS outbox_chat_ordinals (
  account_subject TEXT NOT NULL,
  workspace_id TEXT NOT NULL,
  generation INTEGER NOT NULL,
  chat_id TEXT NOT NULL,
  next_ordinal INTEGER NOT NULL CHECK (next_ordinal > 0),
  PRIMARY KEY (account_subject, workspace_id, generation, chat_id),
  FOREIGN KEY (account_subject, workspace_id, generation)
    REFERENCES outbox_partitions (account_subject, workspace_id, generation) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS durable_outbox_operations (
  operation_id TEXT PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('message', 'attachment')),
  resource_id TEXT,
  legacy_identity TEXT,
  account_subject TEXT NOT NULL,
  workspace_id TEXT NOT NULL,
  account_generation INTEGER NOT NULL,
  chat_id TEXT,
  enqueue_ordinal INTEGER,
  payload TEXT NOT NULL,
  payload_version INTEGER NOT NULL,
  fingerprint TEXT NOT NULL,
  fingerprint_version INTEGER NOT NULL,
  state TEXT NOT NULL CHECK (state IN ('queued', 'waiting_attachments', 'ready', 'sending',
    'sent', 'granting', 'uploading', 'completing', 'processing', 'consumed', 'retry_wait',
    'permanent_failure', 'cancel_requested', 'cancelled')),
  attempt INTEGER NOT NULL DEFAULT 0 CHECK (attempt >= 0),
  next_attempt_at INTEGER,
  lease_owner TEXT,
  lease_expires_at INTEGER,
  last_failure_code TEXT,
  last_failure_message TEXT,
  last_failure_retryable INTEGER
    CHECK (last_failure_retryable IS NULL OR last_failure_retryable IN (0, 1)),
  progress REAL CHECK (progress IS NULL OR (progress >= 0 AND progress <= 1)),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  CHECK (NOT (kind = 'message'
              AND state IN ('granting', 'uploading', 'completing', 'processing', 'consumed'))),
  CHECK (NOT (kind = 'attachment' AND state IN ('waiting_attachments', 'sending', 'sent'))),
  CHECK (state NOT IN ('sending', 'granting', 'uploading', 'completing', 'processing')
         OR (lease_owner IS NOT NULL AND lease_expires_at IS NOT NULL)),
  CHECK (resource_id IS NOT NULL OR legacy_identity IS NOT NULL),
  CHECK ((chat_id IS NULL) = (enqueue_ordinal IS NULL)),
  FOREIGN KEY (account_subject, workspace_id, account_generation)
    REFERENCES outbox_partitions (account_subject, workspace_id, generation) ON DELETE CASCADE,
  UNIQUE (account_subject, workspace_id, account_generation, chat_id, enqueue_ordinal)
);
CREATE INDEX IF NOT EXISTS durable_outbox_due
  ON durable_outbox_operations (account_subject, workspace_id, account_generation, state,
                                next_attempt_at, lease_expires_at);
CREATE UNIQUE INDEX IF NOT EXISTS durable_outbox_legacy_identity
  ON durable_outbox_operations (account_subject, workspace_id, account_generation,
                                legacy_identity)
  WHERE legacy_identity IS NOT NULL;
CREATE TABLE IF NOT EXISTS durable_outbox_legacy_migrations (
  account_subject TEXT NOT NULL,
  workspace_id TEXT NOT NULL,
  legacy_identity TEXT NOT NULL,
  operation_id TEXT NOT NULL UNIQUE
    REFERENCES durable_outbox_operations (operation_id) ON DELETE RESTRICT,
  PRIMARY KEY (account_subject, workspace_id, legacy_identity)
);
CREATE TABLE IF NOT EXISTS durable_outbox_dependencies (
  operation_id TEXT NOT NULL
    REFERENCES durable_outbox_operations (operation_id) ON DELETE CASCADE,
  depends_on_operation_id TEXT NOT NULL
    REFERENCES durable_outbox_operations (operation_id) ON DELETE RESTRICT,
  PRIMARY KEY (operation_id, depends_on_operation_id),
  CHECK (operation_id <> depends_on_operation_id)
);
CREATE TABLE IF NOT EXISTS durable_outbox_metadata (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
INSERT OR IGNORE INTO durable_outbox_metadata (key, value) VALUES ('schema_version', '1');
CREATE TRIGGER IF NOT EXISTS durable_outbox_immutable
  BEFORE UPDATE OF operation_id, kind, resource_id, legacy_identity, account_subject,
                   workspace_id, account_generation, chat_id, enqueue_ordinal, payload,
                   payload_version, fingerprint, fingerprint_version, created_at
  ON durable_outbox_operations
BEGIN
  SELECT RAISE(ABORT, 'durable outbox operation is immutable');
END;
)sql"));
}

// An invite id is unique only within its account. With foreign keys enforced, a link needs an
// existing account row and is deleted along with it.
void createInviteLinks(SqliteConnection &c)
{
    c.exec(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS invite_links (
  account_key TEXT NOT NULL,
  invite_id TEXT NOT NULL,
  url TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (account_key, invite_id),
  FOREIGN KEY (account_key) REFERENCES accounts (account_key) ON DELETE CASCADE
);
)sql"));
}

// The key of account and asset lets RecentGifsCache::remember replace the row of a GIF used again
// instead of adding a second one. The table keeps its implicit rowid, which that class uses to
// order equal times, so it must not become WITHOUT ROWID.
void createRecentGifs(SqliteConnection &c)
{
    c.exec(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS recent_gifs (
  account_key TEXT NOT NULL,
  asset_id TEXT NOT NULL,
  item TEXT NOT NULL,
  used_at INTEGER NOT NULL,
  PRIMARY KEY (account_key, asset_id),
  FOREIGN KEY (account_key) REFERENCES accounts (account_key) ON DELETE CASCADE
);
)sql"));
}

// Holds at most one row per operation, and the cascade removes it with the operation, so deleting
// operations needs no extra cleanup here.
void createMovedSends(SqliteConnection &c)
{
    c.exec(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS durable_outbox_moved_sends (
  operation_id TEXT PRIMARY KEY
    REFERENCES durable_outbox_operations (operation_id) ON DELETE CASCADE,
  staged_workspace_id TEXT NOT NULL
);
)sql"));
}

// The second index finds the operations that wait on a given one; the primary key of the
// dependencies table starts with the waiting side and cannot serve that lookup. In the first,
// failed and cancel-requested operations still count as unfinished, while sent, consumed and
// cancelled ones do not. If the list of states changes, an existing index keeps its old condition
// until it is dropped or a new name is used.
void createOutboxWorkIndexes(SqliteConnection &c)
{
    // The unfinished operations of a partition by chat and place in the chat: a claim finds each
    // chat's head, and the operations without a chat, in steps that cost the same however long
    // a queue has grown. Finished operations stay out of it. The list of states is written
    // exactly as the statements that use the index write it: SQLite uses a partial index only
    // for a query that repeats its condition term for term.
    c.exec(QStringLiteral(R"sql(
CREATE INDEX IF NOT EXISTS durable_outbox_open_by_chat
  ON durable_outbox_operations (account_subject, workspace_id, account_generation, chat_id,
                                enqueue_ordinal, state)
  WHERE state IN ('queued', 'waiting_attachments', 'ready', 'sending', 'granting', 'uploading',
                  'completing', 'processing', 'retry_wait', 'permanent_failure',
                  'cancel_requested');
CREATE INDEX IF NOT EXISTS durable_outbox_dependents
  ON durable_outbox_dependencies (depends_on_operation_id);
)sql"));
}

// Can be repeated: SQLite has no IF NOT EXISTS for ADD COLUMN and reports an error for a duplicate
// column, so the step looks first.
void addPartitionUserIds(SqliteConnection &c)
{
    const SqlValue present = c.scalar(QStringLiteral(
        "SELECT count(*) FROM pragma_table_info('outbox_partitions') WHERE name = 'user_id'"));
    if (std::get_if<qint64>(&present) && std::get<qint64>(present) > 0)
        return;
    // Rows already present get NULL, so readers of the column must expect partitions without a
    // user id.
    c.exec(QStringLiteral("ALTER TABLE outbox_partitions ADD COLUMN user_id TEXT"));
}

} // namespace quillora
