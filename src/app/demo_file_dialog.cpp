/*
 * Answers a request for files without showing a dialog: the paths are split from the environment
 * once, and each request turns the stored list into file URLs.
 */
#include "app/demo_file_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace quillora {

namespace {
Q_LOGGING_CATEGORY(demoDialogLog, "quillora.demo.dialog")
} // namespace

std::unique_ptr<DemoFileDialog> DemoFileDialog::fromEnvironment()
{
    const QString listed = qEnvironmentVariable("QUILLORA_DEMO_CHOSEN_FILES");
    if (listed.isEmpty())
        return nullptr;
    // Empty entries are dropped, so a value of separators alone still makes a dialog, which
    // answers with no files.
    return std::make_unique<DemoFileDialog>(listed.split(QDir::listSeparator(), Qt::SkipEmptyParts));
}

QCoro::Task<QList<QUrl>> DemoFileDialog::chooseFiles(QString title, QStringList nameFilters)
{
    QList<QUrl> chosen;
    // Relative paths are resolved against the working directory at the time of the request.
    for (const QString &path : std::as_const(m_paths))
        chosen.append(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    qCInfo(demoDialogLog).noquote() << "file dialog" << title << nameFilters.join(u';') << "answered with"
                                    << chosen.size() << "files";
    co_return chosen;
}

} // namespace quillora
