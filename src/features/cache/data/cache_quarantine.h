#pragma once
// Moving a damaged cache file aside, marking a copy whose outbox was carried across, and pruning
// the copies that are no longer needed. All file work runs off the UI thread.

#include "core/time/instant.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quillora {

// The quarantine suffix stamp: ISO-8601 UTC with every ":" replaced by "-"
// (2026-03-01T08-05-09.042Z).
QString quarantineStamp(Instant now);

// "<path>.broken-<stamp>".
QString quarantinePathFor(const QString &path, Instant now);

// Moves the file and its "-wal" and "-shm" files to "<path>.broken-<stamp>" (a side file that
// cannot be moved is deleted), then prunes the folder's salvaged copies. Gives the quarantined
// path, or none when there was no file or it could not be moved.
QCoro::Task<std::optional<QString>> quarantineDatabase(QString path, Instant now);

// Writes the empty marker "<quarantinedPath>.salvaged"; a file-system failure is ignored.
QCoro::Task<> markQuarantineSalvaged(QString quarantinedPath);

// Deletes every quarantined copy of `baseName` in `folder` that has a salvage marker, with its
// side files and marker. Copies without a marker are kept. Stops quietly at the first failure.
QCoro::Task<> pruneQuarantine(QString folder, QString baseName);

// Deletes the database file at `path` with its journal and side files.
QCoro::Task<> deleteDatabaseFiles(QString path);

// Whether a file exists at `path` (checked off the UI thread).
QCoro::Task<bool> fileExists(QString path);

namespace detail {
// Blocking forms, for code that already runs off the UI thread.
void pruneQuarantineNow(const QString &folder, const QString &baseName);
std::optional<QString> quarantineDatabaseNow(const QString &path, Instant now);
} // namespace detail

} // namespace quillora
