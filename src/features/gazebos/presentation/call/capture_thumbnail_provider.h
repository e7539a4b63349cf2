#pragma once
// How the picker's thumbnails reach QML: "image://capture/<revision>/<id in base64url>", read
// from the thumbnails the open pickers publish here. The revision changes with each new
// thumbnail of a source, so an Image reloads exactly when its picture changed. Image providers
// run on loader threads, hence the lock.

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <optional>

namespace quillora {

inline constexpr char kCaptureThumbnailProvider[] = "capture";

QUrl captureThumbnailUrl(const QString &sourceId, int revision);
// The source id of an image id ("<revision>/<base64url id>"); none when it is not one of ours.
std::optional<QString> captureSourceIdOf(const QString &imageId);

class CaptureThumbnails {
public:
    static CaptureThumbnails &shared();

    void publish(const QString &sourceId, const QByteArray &encoded);
    QByteArray take(const QString &sourceId) const;
    void forget(const QString &sourceId);

private:
    mutable QMutex m_lock;
    QHash<QString, QByteArray> m_images;
};

} // namespace quillora
