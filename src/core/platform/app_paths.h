#pragma once
// Where the application keeps and puts files: the application-support folder (its own data:
// preferences, cache database, diagnostics log), the person's documents and downloads folders,
// and the temporary folder. A folder the platform does not have is none. Nothing here touches
// the disk; whoever writes into a folder creates it first.

#include <QString>

#include <optional>

namespace quillora {

class AppPaths {
public:
    struct Folders {
        std::optional<QString> applicationSupport;
        std::optional<QString> documents;
        std::optional<QString> downloads;
        std::optional<QString> temporary;
    };

    explicit AppPaths(Folders folders) : m_folders(std::move(folders)) {}

    // The platform's folders (QStandardPaths); the application-support folder is the
    // per-application data folder (on Windows %APPDATA%/<organisation>/<application>).
    static AppPaths standard();
    // Four sub-folders of `root` ("application-support", "documents", "downloads",
    // "temporary"), for tests and portable runs.
    static AppPaths underRoot(const QString &root);

    const std::optional<QString> &applicationSupport() const { return m_folders.applicationSupport; }
    const std::optional<QString> &documents() const { return m_folders.documents; }
    const std::optional<QString> &downloads() const { return m_folders.downloads; }
    const std::optional<QString> &temporary() const { return m_folders.temporary; }

private:
    Folders m_folders;
};

} // namespace quillora
