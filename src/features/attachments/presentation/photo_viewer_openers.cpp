/*
 * Shows a photo, a video or an album as a full-window layer and stays suspended until that layer
 * closes. showPhotoGallery asks galleryOpening which of the three applies, then delegates to
 * playVideo or showPhotoViewer, or builds a PhotoGalleryModel for the pager. The layers all end in
 * openLayer, which takes over the model it is given: it opens the QML, then closes the model and
 * schedules its deletion. The model must therefore stay alive, and not be deleted by anyone else,
 * until the layer is done.
 */
#include "features/attachments/presentation/photo_viewer_openers.h"

#include "features/attachments/presentation/photo_viewer_view_model.h"
#include "features/attachments/presentation/video_player_view_model.h"
#include "ui/kit/overlays.h"

#include <QVariantMap>

#include <algorithm>

namespace quillora {

QString photoViewerSource()
{
    return QStringLiteral("qrc:/Quillora/features/attachments/presentation/PhotoViewer.qml");
}

QString videoPlayerSource()
{
    return QStringLiteral("qrc:/Quillora/features/attachments/presentation/VideoPlayerScreen.qml");
}

QString photoGallerySource()
{
    return QStringLiteral("qrc:/Quillora/features/attachments/presentation/PhotoGallery.qml");
}

namespace {

// Opens `source` over the whole window with `model`, and closes and releases `close` after.
QCoro::Task<> openLayer(Overlays &overlays, QString source, QString property, QObject *model,
                        std::function<void()> close)
{
    ModalRequest request;
    request.source = QUrl(source);
    request.properties = {{property, QVariant::fromValue(model)}};
    request.placement = PaneModalPlacement::FullWindow;
    std::exception_ptr failure;
    // The exception is kept rather than left to escape, so the model is closed and released on
    // failure too; it is rethrown once that is done.
    try {
        co_await overlays.open(request);
    } catch (...) {
        failure = std::current_exception();
    }
    close();
    // Deleted later: the layer's QML may still read it while it fades out.
    model->deleteLater();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

QCoro::Task<> showVideoPlayer(Overlays &overlays, VideoPlayerViewModel *player)
{
    const auto close = [player] { player->close(); };
    co_await openLayer(overlays, videoPlayerSource(), QStringLiteral("player"), player, close);
}

QCoro::Task<> showPhotoViewer(Overlays &overlays, AttachmentsScope *scope, QString url,
                              QString title, std::optional<QString> fileName, LayerOpened opened)
{
    // An address of blanks alone counts as empty, and `opened` is then not called. Otherwise the
    // address is passed on untrimmed.
    if (url.trimmed().isEmpty())
        co_return;
    auto *viewer = new PhotoViewerViewModel(scope, url, title, fileName);
    // Called before the layer opens, so the receiver gets a model whose download has not been
    // started here.
    if (opened)
        opened(viewer);
    const auto close = [viewer] { viewer->close(); };
    co_await openLayer(overlays, photoViewerSource(), QStringLiteral("viewer"), viewer, close);
}

QCoro::Task<> showPhotoGallery(Overlays &overlays, AttachmentsScope *scope, QList<Attachment> items,
                               Attachment tapped, PlayVideo playVideo, MakeVideoPage makeVideoPage,
                               LayerOpened opened)
{
    // Tapping the second of three items gives the pager with start 1; a tapped item missing from
    // the list opens alone.
    const GalleryOpening opening = galleryOpening(items, tapped);
    switch (opening.kind) {
    case GalleryOpening::Kind::video:
        // Without a playVideo the task simply completes. `opened` is not called for a lone video.
        if (playVideo)
            co_await playVideo(tapped);
        co_return;
    case GalleryOpening::Kind::photo:
        co_await showPhotoViewer(overlays, scope, tapped.downloadUrl, tapped.fileName,
                                 tapped.fileName, std::move(opened));
        co_return;
    case GalleryOpening::Kind::pager:
        break;
    }
    auto *gallery = new PhotoGalleryModel(scope, items, opening.start, makeVideoPage);
    if (opened)
        opened(gallery);
    const auto close = [gallery] { gallery->close(); };
    co_await openLayer(overlays, photoGallerySource(), QStringLiteral("gallery"), gallery, close);
}

PhotoGalleryModel::PhotoGalleryModel(AttachmentsScope *scope, const QList<Attachment> &items,
                                     int start, const MakeVideoPage &makeVideoPage,
                                     QObject *parent)
    : QObject(parent), m_items(items), m_start(start)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Attachment &item = items.at(i);
        QVariantMap page;
        page.insert(QStringLiteral("id"), item.id);
        page.insert(QStringLiteral("index"), static_cast<int>(i));
        page.insert(QStringLiteral("fileName"), item.fileName);
        const bool video = item.isVideo();
        page.insert(QStringLiteral("video"), video);
        // Both model keys are inserted for every page, null where they do not apply, so QML can
        // test them without checking for the key. Typing the pointers as QObject gives the
        // variants one type for null and non-null values.
        QObject *viewer = nullptr;
        if (!video) {
            viewer = new PhotoViewerViewModel(scope, item.downloadUrl, item.fileName, item.fileName,
                                              this);
            m_viewers.append(viewer);
        }
        page.insert(QStringLiteral("viewer"), QVariant::fromValue(viewer));
        QObject *player = video && makeVideoPage ? makeVideoPage(item, this) : nullptr;
        if (player)
            m_players.append(player);
        page.insert(QStringLiteral("player"), QVariant::fromValue(player));
        m_pages.append(page);
    }
}

PhotoGalleryModel::~PhotoGalleryModel()
{
    // The page models parented to this gallery are deleted by the QObject destructor, which runs
    // after this body, so they can still be closed here.
    close();
}

int PhotoGalleryModel::clampPage(int index) const
{
    // With no pages count() - 1 is -1, and std::clamp requires its upper bound not to be below the
    // lower one, so the bound is raised to 0. With three pages, -1 gives 0 and 5 gives 2.
    return std::clamp(index, 0, std::max(0, count() - 1));
}

void PhotoGalleryModel::close()
{
    // A gallery shown by showPhotoGallery is closed twice, by openLayer and again by the
    // destructor, so closing a page model must tolerate repetition.
    for (QObject *viewer : std::as_const(m_viewers))
        if (auto *page = qobject_cast<PhotoViewerViewModel *>(viewer))
            page->close();
    for (QObject *player : std::as_const(m_players))
        if (auto *page = qobject_cast<VideoPlayerViewModel *>(player))
            page->close();
}

} // namespace quillora

#include "moc_photo_viewer_openers.cpp"
