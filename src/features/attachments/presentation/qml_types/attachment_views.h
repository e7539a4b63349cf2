#pragma once
// The QML singleton `AttachmentViews`: what message bodies and media screens reach of the
// attachment services. It makes a body's model for an attachment, and opens the photo viewer
// and an album's gallery over the window's overlay layer. One per engine; the composition root
// hands it the attachments scope (none: pictures and saves say "Файл недоступен").

#include "features/attachments/data/media_shapes.h"
#include "features/attachments/presentation/attachment_body_view_model.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/attachments/presentation/avatar_editor_view_model.h"
#include "features/attachments/presentation/photo_viewer_openers.h"
#include "features/attachments/presentation/photo_viewer_view_model.h"
#include "features/attachments/presentation/video_player_view_model.h"
#include "features/attachments/presentation/video_tile_view_model.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quillora {

class Clock;
class Overlays;

class AttachmentViews : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AttachmentViews)
    QML_SINGLETON
public:
    // No default parent: QML makes its singleton through `create`, which returns the instance
    // the composition root configured, never one of its own.
    explicit AttachmentViews(QObject *parent);
    static AttachmentViews *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    static AttachmentViews *forEngine(QQmlEngine &engine);

    void setScope(AttachmentsScope *scope) { m_scope = scope; }
    // Where the viewer and the toasts go; without it the viewer does not open.
    void setOverlays(Overlays *overlays) { m_overlays = overlays; }
    // The player's clock and the private folder of its temporary copies; without them videos
    // do not open.
    void setVideo(Clock *clock, QString folder, VideoPlaybackFactory players = createQtVideoPlayback);
    MediaShapes &shapes() { return m_shapes; }

    // A body's model for `attachment` (the uploads service's shape), owned by `owner`; null when
    // the attachment cannot be read.
    Q_INVOKABLE quillora::AttachmentBodyViewModel *newBody(const QVariantMap &attachment,
                                                           QObject *owner);
    Q_INVOKABLE void showPhotoViewer(const QString &url, const QString &title,
                                     const QString &fileName = QString());
    // The album of `items` (each in the uploads service's shape) at `tapped`.
    Q_INVOKABLE void showPhotoGallery(const QVariantList &items, const QVariantMap &tapped);
    // The tile's video in the full-window player (only a ready one).
    Q_INVOKABLE void playVideo(quillora::VideoTileViewModel *tile);

    // The gallery over `album` at `tapped` (the viewer or the player alone, as the album allows);
    // `opened` is told the layer's model.
    void openAlbum(QList<Attachment> album, Attachment tapped, LayerOpened opened = {});
    // A player model for `attachment`, owned by `parent`; null without the video setup.
    VideoPlayerViewModel *newPlayer(const Attachment &attachment, QObject *parent);
    QCoro::Task<> play(Attachment attachment);

private:
    QPointer<AttachmentsScope> m_scope;
    Overlays *m_overlays = nullptr;
    MediaShapes m_shapes;
    Clock *m_clock = nullptr;
    QString m_videoFolder;
    VideoPlaybackFactory m_players;
};

struct AttachmentBodyViewModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::AttachmentBodyViewModel)
    QML_NAMED_ELEMENT(AttachmentBodyViewModel)
    QML_UNCREATABLE("made by AttachmentViews.newBody")
};

struct PhotoViewerViewModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::PhotoViewerViewModel)
    QML_NAMED_ELEMENT(PhotoViewerViewModel)
    QML_UNCREATABLE("made by its opener")
};

struct VideoTileViewModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::VideoTileViewModel)
    QML_NAMED_ELEMENT(VideoTileViewModel)
    QML_UNCREATABLE("made with its attachment body")
};

struct VideoPlayerViewModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::VideoPlayerViewModel)
    QML_NAMED_ELEMENT(VideoPlayerViewModel)
    QML_UNCREATABLE("made by its opener")
};

struct AvatarEditorViewModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::AvatarEditorViewModel)
    QML_NAMED_ELEMENT(AvatarEditorViewModel)
    QML_UNCREATABLE("made by showAvatarEditor")
};

struct PhotoGalleryModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::PhotoGalleryModel)
    QML_NAMED_ELEMENT(PhotoGalleryModel)
    QML_UNCREATABLE("made by its opener")
};

} // namespace quillora
