#pragma once
// Where the cache database file lives.

#include "core/platform/app_paths.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace quillora {

struct CacheLocation {
    QString path; // the full path of the database file
};

// Finds the file of the given name; fails when there is no usable folder. Handed to
// CacheDatabase::open (tests point it at a temporary folder).
using CacheLocator = std::function<QCoro::Task<CacheLocation>(QString name)>;

// The application-support folder of `paths`, created with its parents on a worker thread,
// joined with `name`; fails when there is none or it cannot be created.
QCoro::Task<CacheLocation> locateDatabase(AppPaths paths, QString name);

// The product locator: locateDatabase in `paths`.
CacheLocator databaseLocator(AppPaths paths);

} // namespace quillora
