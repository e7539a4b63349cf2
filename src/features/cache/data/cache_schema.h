#pragma once
// Layout of the cache database file and the migration that brings any older file up to date.
//
// Each step k (1..13) runs when the file's version is below k; a step and the new
// `user_version` are committed together, so a failing step leaves the file at the version of the
// last step that succeeded and the open fails.

#include <QString>
#include <QStringList>

namespace quillora {

class SqliteConnection;

inline constexpr int kCacheSchemaVersion = 13;

// Tables every usable cache file has once it is open.
QStringList requiredCacheTables();

// Applies the steps above `fromVersion` up to `toVersion`, one transaction per step.
void migrateCache(SqliteConnection &connection, int fromVersion, int toVersion);

// One step on its own (1..13), inside the caller's transaction.
void runCacheMigrationStep(SqliteConnection &connection, int step);

// Step groups of the durable outbox and the later tables; each creates only what is missing.
void createDurableOutbox(SqliteConnection &connection);
void createOutboxGenerationCounters(SqliteConnection &connection);
void createInviteLinks(SqliteConnection &connection);
void createRecentGifs(SqliteConnection &connection);
void createMovedSends(SqliteConnection &connection);
// Adds `user_id` to `outbox_partitions` when it is missing: the workspace user an outbox
// partition was activated for, so that partitions of another account subject are only taken
// over when they provably belong to the same person.
void addPartitionUserIds(SqliteConnection &connection);
// The indexes that keep a claim's cost independent of the queue's length: the unfinished
// operations by chat and ordinal, and the dependencies by the operation depended on.
void createOutboxWorkIndexes(SqliteConnection &connection);

// Raises every subject's and workspace's generation counter to one above its highest partition
// generation, keeping a larger stored value.
void backfillOutboxGenerationCounters(SqliteConnection &connection);

} // namespace quillora
