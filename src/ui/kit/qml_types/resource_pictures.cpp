#include "ui/kit/qml_types/resource_pictures.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QThreadPool>

#include <memory>

namespace quillora::ResourcePictures {

namespace {

// The picture's decoder is picked by the file's suffix. A reader left to guess asks every image
// format plug-in of the toolkit first, and so loads them all (SVG, JPEG, GIF, icons) before the
// first frame for a picture the built-in PNG decoder reads; a file its suffix does not name is
// still read by guessing.
QImage decode(const QString &path)
{
    QImageReader bySuffix(path, QFileInfo(path).suffix().toLower().toLatin1());
    bySuffix.setAutoDetectImageFormat(false);
    QImage picture = bySuffix.read();
    if (picture.isNull())
        picture = QImage(path);
    // Already in the form smooth scaling works in, which would convert it on every drawing.
    if (picture.format() == QImage::Format_ARGB32)
        picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    return picture;
}

// One picture: decoded by whoever comes first, the pool's task or a drawing item.
struct Entry {
    QMutex mutex;
    bool decoded = false;
    QImage picture;

    QImage get(const QString &path)
    {
        QMutexLocker lock(&mutex);
        if (!decoded) {
            picture = decode(path);
            decoded = true;
        }
        return picture;
    }
};

QMutex g_entriesMutex;
QHash<QString, std::shared_ptr<Entry>> g_entries;

// The entry of `path`, and whether it was made by this call.
std::pair<std::shared_ptr<Entry>, bool> entryOf(const QString &path)
{
    QMutexLocker lock(&g_entriesMutex);
    std::shared_ptr<Entry> &entry = g_entries[path];
    const bool made = !entry;
    if (made)
        entry = std::make_shared<Entry>();
    return {entry, made};
}

} // namespace

void prefetch(const QString &path)
{
    auto [entry, made] = entryOf(path);
    if (made)
        QThreadPool::globalInstance()->start([entry, path] { entry->get(path); });
}

QImage picture(const QString &path)
{
    return entryOf(path).first->get(path);
}

} // namespace quillora::ResourcePictures
