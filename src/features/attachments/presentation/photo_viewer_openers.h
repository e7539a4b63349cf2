#pragma once
// Opening the full-window photo viewer and an album's gallery as layers of the window's overlay
// layer. Each completes when its layer closes. The viewer's model lives as long as its layer and
// is closed with it, so a download or save still running afterwards touches nothing.

#include "features/attachments/domain/attachment.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

#include <optional>

namespace quillora {

class AttachmentsScope;
class Overlays;

QString photoViewerSource();
QString photoGallerySource();
QString videoPlayerSource();

class VideoPlayerViewModel;
// Opens the player page of `player` (made for it, released when the page closes).
QCoro::Task<> showVideoPlayer(Overlays &overlays, VideoPlayerViewModel *player);

// Told the model of a layer as it opens (the viewer's or the gallery's), for whoever waits
// until it shows something.
using LayerOpened = std::function<void(QObject *)>;

// Nothing opens for an empty address.
QCoro::Task<> showPhotoViewer(Overlays &overlays, AttachmentsScope *scope, QString url,
                              QString title, std::optional<QString> fileName = std::nullopt,
                              LayerOpened opened = {});

// Opens the full-window player of a video; completes when it closes.
using PlayVideo = std::function<QCoro::Task<>(Attachment)>;
// A video page's player model for the gallery, owned by `parent`.
using MakeVideoPage = std::function<QObject *(const Attachment &, QObject *parent)>;

// The pager over `items` starting at `tapped`, or the tapped item alone (galleryOpening): a
// video alone goes to `playVideo`, a picture alone to the viewer.
QCoro::Task<> showPhotoGallery(Overlays &overlays, AttachmentsScope *scope, QList<Attachment> items,
                               Attachment tapped, PlayVideo playVideo, MakeVideoPage makeVideoPage,
                               LayerOpened opened = {});

// The gallery's pages, one per album item, keyed by attachment id: a picture's page has its own
// viewer model (its own download), a video's page names its attachment for the player.
class PhotoGalleryModel : public QObject {
    Q_OBJECT
    // Each page: {"id", "video" (bool), "viewer" (a PhotoViewerViewModel or null), "player"
    // (a VideoPlayerViewModel or null), "fileName", "index"}.
    Q_PROPERTY(QVariantList pages READ pages CONSTANT)
    Q_PROPERTY(int start READ start CONSTANT)
    Q_PROPERTY(int count READ count CONSTANT)

public:
    PhotoGalleryModel(AttachmentsScope *scope, const QList<Attachment> &items, int start,
                      const MakeVideoPage &makeVideoPage, QObject *parent = nullptr);
    ~PhotoGalleryModel() override;

    QVariantList pages() const { return m_pages; }
    int start() const { return m_start; }
    int count() const { return static_cast<int>(m_pages.size()); }
    const QList<Attachment> &items() const { return m_items; }

    // The page at `index` clamped to the album.
    Q_INVOKABLE int clampPage(int index) const;

    // Every page's model is closed: nothing still running touches them.
    void close();

private:
    QList<Attachment> m_items;
    QVariantList m_pages;
    QList<QObject *> m_viewers;
    QList<QObject *> m_players;
    int m_start = 0;
};

} // namespace quillora
