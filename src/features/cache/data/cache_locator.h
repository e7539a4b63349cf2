#pragma once
// Where the cache database file lives.

#include <QCoroTask>
#include <QString>

#include <functional>

namespace quillora {

struct CacheLocation {
    QString path; // the full path of the database file
};

// Finds the file of the given name; fails when there is no usable folder.
using CacheLocator = std::function<QCoro::Task<CacheLocation>(QString name)>;

// The platform's application-support folder of the application, created with its parents,
// joined with `name`.
QCoro::Task<CacheLocation> locateDatabase(QString name);

} // namespace quillora
