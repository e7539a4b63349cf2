#pragma once
// Moving a damaged cache file aside, marking a copy whose outbox was carried across, and pruning
// the copies that are no longer needed. All file work runs off the UI thread.

#include "core/time/instant.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillora {

// The quarantine suffix stamp: ISO-8601 UTC with every ":" replaced by "-"
// (2026-03-01T08-05-09.042Z).
QString quarantineStamp(Instant now);

// "<path>.broken-<stamp>".
QString quarantinePathFor(const QString &path, Instant now);

// Moves the file and its "-wal" and "-shm" files to "<path>.broken-<stamp>", then prunes the
// folder's salvaged copies. Gives the quarantined path, or none when there was no file or it
// could not be moved. The write-ahead log moves with the file or the file moves back: it may
// hold committed outbox rows. Nothing that may hold rows is ever deleted; only a shared-memory
// index that cannot be moved is.
QCoro::Task<std::optional<QString>> quarantineDatabase(QString path, Instant now);

// Writes the empty marker "<quarantinedPath>.salvaged"; a file-system failure is ignored.
QCoro::Task<> markQuarantineSalvaged(QString quarantinedPath);

// Deletes every quarantined copy of `baseName` in `folder` that has a salvage marker, with its
// side files and marker. Copies without a marker are kept. Stops quietly at the first failure.
QCoro::Task<> pruneQuarantine(QString folder, QString baseName);

// The quarantined copies of the file at `path` whose outbox was never carried into a cache
// file (no salvage marker), oldest first.
QCoro::Task<QStringList> unsalvagedQuarantineCopies(QString path);

// "<path>.damaged": left by a run whose statements found the file damaged, so that the next
// start moves it aside. A marker file beside the database, so that no older build's reading of
// the file changes (they do not look for it).
QString damageMarkerPath(const QString &path);
QCoro::Task<> removeDamageMarker(QString path);

// Whether a file exists at `path` (checked off the UI thread).
QCoro::Task<bool> fileExists(QString path);

namespace detail {
// Blocking forms, for code that already runs off the UI thread.
void pruneQuarantineNow(const QString &folder, const QString &baseName);
std::optional<QString> quarantineDatabaseNow(const QString &path, Instant now);
QStringList unsalvagedCopiesNow(const QString &path);
// Writes the damage marker (flushed to the disk); a failure is ignored.
void markDamagedNow(const QString &path);
} // namespace detail

} // namespace quillora
