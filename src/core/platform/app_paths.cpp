/*
 * Works out the four folders, either from QStandardPaths or as fixed names under one root, and
 * cleans each path.
 */
#include "core/platform/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace quillora {

namespace {
std::optional<QString> standardFolder(QStandardPaths::StandardLocation location)
{
    const QString path = QStandardPaths::writableLocation(location);
    // Qt reports a location it cannot determine as an empty string; that becomes none.
    if (path.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(path);
}
} // namespace

AppPaths AppPaths::standard()
{
    // The values fill Folders by position, so their order has to follow the struct's fields.
    return AppPaths(Folders{
        standardFolder(QStandardPaths::AppDataLocation),
        standardFolder(QStandardPaths::DocumentsLocation),
        standardFolder(QStandardPaths::DownloadLocation),
        standardFolder(QStandardPaths::TempLocation),
    });
}

AppPaths AppPaths::underRoot(const QString &root)
{
    // A relative root gives relative folders. Cleaning also resolves dots: "/srv/a/../b" gives
    // "/srv/b/documents".
    const QDir dir(root);
    return AppPaths(Folders{
        QDir::cleanPath(dir.filePath(QStringLiteral("application-support"))),
        QDir::cleanPath(dir.filePath(QStringLiteral("documents"))),
        QDir::cleanPath(dir.filePath(QStringLiteral("downloads"))),
        QDir::cleanPath(dir.filePath(QStringLiteral("temporary"))),
    });
}

} // namespace quillora
