/*
 * Asks the dialog port for files, with a title and filters that depend on what is wanted, and
 * turns the chosen URLs into PickedFile records. Both kinds of pick go through choose, which
 * awaits the dialog first and then describes the files on a worker, because that reads the disk.
 * Each chosen URL yields one record, even when it has no local path, so the result keeps the
 * dialog's count and order.
 */
#include "features/attachments/data/platform_attachment_picker.h"

#include "core/storage/sqlite_database.h"
#include "features/attachments/data/file_dialog_port.h"
#include "features/attachments/data/picked_bytes.h"
#include "features/attachments/domain/mime_type_of.h"

#include <QFileInfo>

namespace quillora {

namespace {

PickedFile pickedFromDialog(const QUrl &url)
{
    // A dialog may hand back something that is not a local file (a remote place of the
    // platform's dialog): it is taken without a path and the tray refuses it.
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    PickedFile file;
    // For a URL that is not local the name still comes from its path part, so "/shared/cat.png" is
    // shown as "cat.png".
    file.name = lastPathSegment(path.isEmpty() ? url.path() : path);
    file.mimeType = mimeTypeOf(file.name);
    file.locator = path;
    if (path.isEmpty())
        return file;
    const QFileInfo info(path);
    // A directory or a file that has vanished gets length 0 and stays in the list, whereas
    // describeLocalFile would give none for it.
    file.byteSize = info.isFile() ? info.size() : 0;
    if (const auto size = pickedImageDimensions(path, file.mimeType)) {
        file.width = size->width();
        file.height = size->height();
    }
    return file;
}

} // namespace

const QStringList &PlatformAttachmentPicker::mediaExtensions()
{
    // Built once on first use and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList extensions = {
        QStringLiteral("bmp"),  QStringLiteral("gif"), QStringLiteral("heic"),
        QStringLiteral("heif"), QStringLiteral("jpeg"), QStringLiteral("jpg"),
        QStringLiteral("png"),  QStringLiteral("webp"), QStringLiteral("avi"),
        QStringLiteral("flv"),  QStringLiteral("m4v"), QStringLiteral("mkv"),
        QStringLiteral("mov"),  QStringLiteral("mp4"), QStringLiteral("mpeg"),
        QStringLiteral("webm"), QStringLiteral("wmv"),
    };
    return extensions;
}

const QStringList &PlatformAttachmentPicker::pictureExtensions()
{
    // Narrower than the media list: no video, and no GIF, BMP or HEIC, in line with the label that
    // pictureFilters puts on it.
    static const QStringList extensions = {
        QStringLiteral("jpeg"),
        QStringLiteral("jpg"),
        QStringLiteral("png"),
        QStringLiteral("webp"),
    };
    return extensions;
}

namespace {

QString filterOf(const QString &label, const QStringList &extensions)
{
    // Both letter cases: the dialog's filter compares exactly on some platforms.
    QStringList patterns;
    // The extensions png and jpg under the label "X" give "X (*.png *.PNG *.jpg *.JPG)".
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    return QStringLiteral("%1 (%2)").arg(label, patterns.join(u' '));
}

} // namespace

QStringList PlatformAttachmentPicker::nameFilters(AttachmentKind kind)
{
    // Only media is filtered; for another kind the dialog port receives an empty list.
    if (kind != AttachmentKind::media)
        return {};
    return {filterOf(QStringLiteral("Фото и видео"), mediaExtensions())};
}

QStringList PlatformAttachmentPicker::pictureFilters()
{
    return {filterOf(QStringLiteral("PNG, JPEG или WebP"), pictureExtensions())};
}

// Only a reference is kept, so the dialog port must outlive the picker.
PlatformAttachmentPicker::PlatformAttachmentPicker(FileDialogPort &dialogs) : m_dialogs(dialogs) {}

QCoro::Task<QList<PickedFile>> PlatformAttachmentPicker::pick(AttachmentKind kind)
{
    const QString title = kind == AttachmentKind::media ? QStringLiteral("Фото или видео")
                                                        : QStringLiteral("Файл");
    // The task is handed on without being awaited here; that works because choose takes its title
    // and filters by value and they live in its own frame.
    return choose(title, nameFilters(kind));
}

QCoro::Task<QList<PickedFile>> PlatformAttachmentPicker::pickPicture(QString title)
{
    return choose(std::move(title), pictureFilters());
}

QCoro::Task<QList<PickedFile>> PlatformAttachmentPicker::choose(QString title,
                                                                QStringList filters)
{
    const QList<QUrl> chosen = co_await m_dialogs.chooseFiles(title, filters);
    // Nothing chosen ends the pick with an empty list, without starting a worker job.
    if (chosen.isEmpty())
        co_return QList<PickedFile>();
    // The job owns a copy of the URLs and uses no member of the picker.
    auto describe = [chosen] {
        QList<PickedFile> files;
        files.reserve(chosen.size());
        for (const QUrl &url : chosen)
            files.append(pickedFromDialog(url));
        return files;
    };
    co_return co_await runBlocking(std::move(describe));
}

} // namespace quillora
