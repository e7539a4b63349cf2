/*
 * Connects attachment maps and video tiles to the viewer, player and gallery layers. Maps are
 * first turned into Attachment values, and the requests are then handed to spawn as coroutines, so
 * the calling methods do not wait for a layer to close. newPlayer serves both a video opened
 * alone, through play, and the video pages of a gallery, through the callback made in openAlbum.
 * Layers need m_overlays, and players also need what setVideo supplies; without them the request
 * does nothing or the page gets no player.
 */
#include "features/attachments/presentation/qml_types/attachment_views.h"

#include "core/async/spawn.h"
#include "core/json/json.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "ui/kit/qml_types/engine_instance.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QUrl>

namespace quillora {

namespace {

constexpr char kInstanceKey[] = "quilloraAttachmentViews";

// Opens the folder of a saved file, never the file itself.
void revealFolder(const QString &savedPath)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(savedPath).absolutePath()));
}

std::optional<Attachment> attachmentOf(const QVariantMap &map)
{
    // Goes through JSON text because Attachment::fromJson takes the project's own Json type, not
    // Qt's. A std::exception on the way becomes none, so one bad map cannot break its caller.
    try {
        const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson();
        return Attachment::fromJson(Json::parse(text.toStdString()));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

AttachmentViews::AttachmentViews(QObject *parent) : QObject(parent) {}

AttachmentViews *AttachmentViews::forEngine(QQmlEngine &engine)
{
    return engineInstance<AttachmentViews>(engine, kInstanceKey);
}

AttachmentViews *AttachmentViews::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    return forEngine(*qmlEngine);
}

AttachmentBodyViewModel *AttachmentViews::newBody(const QVariantMap &attachment, QObject *owner)
{
    const std::optional<Attachment> value = attachmentOf(attachment);
    if (!value)
        return nullptr;
    auto *body = new AttachmentBodyViewModel(m_scope.data(), m_shapes, m_overlays, revealFolder,
                                             owner);
    body->setAttachment(*value);
    return body;
}

void AttachmentViews::showPhotoViewer(const QString &url, const QString &title,
                                      const QString &fileName)
{
    if (!m_overlays)
        return;
    // The quillora:: prefix is needed because the member of the same name hides the free function.
    // An empty file name is turned into none.
    spawn(quillora::showPhotoViewer(*m_overlays, m_scope.data(), url, title,
                                    fileName.isEmpty() ? std::nullopt
                                                       : std::optional<QString>(fileName)),
          "photo viewer");
}

} // namespace quillora

namespace quillora {

void AttachmentViews::setVideo(Clock *clock, QString folder, VideoPlaybackFactory players)
{
    // Kept as a plain pointer and dereferenced for each new player, so the clock must stay alive
    // as long as players can be made.
    m_clock = clock;
    m_videoFolder = std::move(folder);
    m_players = std::move(players);
}

VideoPlayerViewModel *AttachmentViews::newPlayer(const Attachment &attachment, QObject *parent)
{
    if (!m_clock || m_videoFolder.isEmpty() || !m_players)
        return nullptr;
    return new VideoPlayerViewModel(m_scope.data(), attachment, m_videoFolder, *m_clock, m_players,
                                    parent);
}

QCoro::Task<> AttachmentViews::play(Attachment attachment)
{
    // Checked before the player is made: it has no parent, and it is the layer's closing that
    // releases it.
    if (!m_overlays)
        co_return;
    VideoPlayerViewModel *player = newPlayer(attachment, nullptr);
    if (!player)
        co_return;
    co_await showVideoPlayer(*m_overlays, player);
}

void AttachmentViews::playVideo(VideoTileViewModel *tile)
{
    if (!tile || !tile->isReady() || !tile->attachment())
        return;
    // play takes the attachment by value, so the tile may go away while the video is open.
    spawn(play(*tile->attachment()), "video player");
}

void AttachmentViews::showPhotoGallery(const QVariantList &items, const QVariantMap &tapped)
{
    const std::optional<Attachment> chosen = attachmentOf(tapped);
    if (!chosen)
        return;
    QList<Attachment> album;
    // Unreadable items are left out, and the pager counts only the rest: with four items of which
    // the second is unreadable, tapping the third starts at page 1.
    for (const QVariant &item : items) {
        if (const auto value = attachmentOf(item.toMap()))
            album.append(*value);
    }
    openAlbum(std::move(album), *chosen);
}

void AttachmentViews::openAlbum(QList<Attachment> album, Attachment tapped, LayerOpened opened)
{
    if (!m_overlays)
        return;
    QPointer self(this);
    // The closure is moved into showPhotoGallery's own parameters, so its capture lives as long as
    // the playback awaited there. The weak pointer covers this object being destroyed in the
    // meantime.
    PlayVideo playVideo = [self](Attachment attachment) -> QCoro::Task<> {
        if (self)
            co_await self->play(std::move(attachment));
    };
    MakeVideoPage makeVideoPage = [self](const Attachment &attachment, QObject *parent) -> QObject * {
        return self ? self->newPlayer(attachment, parent) : nullptr;
    };
    spawn(quillora::showPhotoGallery(*m_overlays, m_scope.data(), std::move(album),
                                     std::move(tapped), std::move(playVideo),
                                     std::move(makeVideoPage), std::move(opened)),
          "photo gallery");
}

} // namespace quillora

#include "moc_attachment_views.cpp"
