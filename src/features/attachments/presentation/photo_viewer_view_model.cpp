/*
 * Holds the decisions behind the photo viewer: gesture thresholds, how a tapped album item opens,
 * and the download and save of one picture. The gesture functions and galleryOpening are pure,
 * while PhotoViewerViewModel carries state that loaded fills once and saveNow then reads. Both
 * coroutines may resume after the model is closed or destroyed, so they check for that before
 * writing results back. State changes are announced through notify, which goes silent after close.
 */
#include "features/attachments/presentation/photo_viewer_view_model.h"

#include "core/async/spawn.h"
#include "features/attachments/data/attachment_file_exceptions.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/data/photo_save_name.h"
#include "features/attachments/presentation/attachment_image_provider.h"
#include "features/attachments/presentation/attachments_scope.h"

#include <algorithm>

namespace quillora {

namespace photo_viewer_gestures {

double clampZoom(double zoom)
{
    // NaN is the one value unequal to itself. std::clamp would pass it through, so it becomes the
    // neutral zoom 1.
    if (!(zoom == zoom))
        return 1;
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

bool isFitted(double zoom)
{
    return zoom < kFitted;
}

bool clickCloses(double moved, bool besidePicture)
{
    return besidePicture && moved <= kTapSlop;
}

double dragOffset(double offset, double delta)
{
    return std::clamp(offset + delta, 0.0, kMaxDrag);
}

bool dragCloses(double offset, double downwardSpeed)
{
    // A picture that has not moved down stays open whatever the speed. Past that either limit is
    // enough: an offset of 5 at speed 800 closes, while 110 at speed 0 does not.
    if (offset <= 0)
        return false;
    return offset > kCloseOffset || downwardSpeed > kCloseSpeed;
}

double dragOpacity(double offset)
{
    // An offset of 100 gives 0.75; from 240 on the result stays at 0.4, so the layer never fades
    // out completely during a drag.
    return std::clamp(1 - offset / kMaxDrag, 0.4, 1.0);
}

} // namespace photo_viewer_gestures

GalleryOpening galleryOpening(const QList<Attachment> &items, const Attachment &tapped)
{
    // Stays -1 when the id is not found; with duplicate ids the first match wins.
    qsizetype index = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).id == tapped.id) {
            index = i;
            break;
        }
    }
    if (items.size() < 2 || index < 0) {
        const bool video = tapped.mimeType.startsWith(QStringLiteral("video/"));
        return {video ? GalleryOpening::Kind::video : GalleryOpening::Kind::photo, 0};
    }
    return {GalleryOpening::Kind::pager, static_cast<int>(index)};
}

PhotoViewerViewModel::PhotoViewerViewModel(AttachmentsScope *scope, QString url, QString title,
                                           std::optional<QString> fileName, QObject *parent)
    : QObject(parent), m_scope(scope), m_url(std::move(url)), m_title(std::move(title)),
      m_fileName(std::move(fileName))
{
}

PhotoViewerViewModel::~PhotoViewerViewModel()
{
    close();
}

void PhotoViewerViewModel::close()
{
    m_closed = true;
}

void PhotoViewerViewModel::notify()
{
    if (!m_closed)
        emit changed();
}

void PhotoViewerViewModel::load()
{
    spawn(loaded(), "photo viewer");
}

QCoro::Task<> PhotoViewerViewModel::loaded()
{
    if (m_started || m_closed)
        co_return;
    // Set before the wait, so a second call during the download returns at once instead of
    // fetching again. It is not reset after a failure.
    m_started = true;
    co_await download();
}

QCoro::Task<> PhotoViewerViewModel::download()
{
    QPointer self(this);
    QByteArray bytes;
    std::optional<QString> failure;
    try {
        bytes = co_await fetchThroughScope(m_scope.data(), m_url);
    } catch (const AttachmentDownloadException &e) {
        failure = e.message();
    }
    // The order matters: m_closed is a member and may be read only once self shows that the model
    // still exists.
    if (!self || m_closed)
        co_return;
    m_loading = false;
    m_failure = failure;
    m_bytes = bytes;
    notify();
}

QUrl PhotoViewerViewModel::pictureSource() const
{
    return hasBytes() ? attachmentImageSource(m_url) : QUrl();
}

void PhotoViewerViewModel::pictureUndecodable()
{
    // An earlier failure is kept. Recording this one also turns canSave off, although the bytes
    // remain.
    if (m_closed || !hasBytes() || m_failure)
        return;
    m_failure = photo_viewer_texts::kUndecodable;
    notify();
}

void PhotoViewerViewModel::save(QRectF anchor)
{
    // A rectangle without area, such as the default argument, means no anchor.
    spawn(saveNow(anchor.isEmpty() ? std::nullopt : std::optional<QRectF>(anchor)), "save photo");
}

QCoro::Task<> PhotoViewerViewModel::saveNow(std::optional<QRectF> anchor)
{
    if (m_closed || !m_scope || !hasBytes() || m_saving)
        co_return;
    // Marks the save as running before the wait, so a second request is turned away by the check
    // above.
    m_saving = true;
    notify();
    QPointer self(this);
    const std::optional<QString> type = sniffPictureType(m_bytes);
    const QString name = photoSaveName(m_fileName, m_title, type);
    std::optional<QString> notice;
    std::exception_ptr unexpected;
    try {
        const QString path = co_await m_scope->saver().save(
            m_bytes, name, anchor, type.value_or(QStringLiteral("application/octet-stream")),
            m_scope->downloader().addressOf(m_url));
        notice = photo_viewer_texts::kSavedPrefix + path;
    } catch (const AttachmentSaveException &) {
        notice = photo_viewer_texts::kSaveFailed;
    } catch (...) {
        // Held back so that m_saving is cleared and announced first; otherwise the viewer would
        // stay in its saving state.
        unexpected = std::current_exception();
    }
    if (self && !m_closed) {
        m_saving = false;
        if (notice)
            m_notice = notice;
        notify();
    }
    if (unexpected)
        std::rethrow_exception(unexpected);
}

} // namespace quillora

#include "moc_photo_viewer_view_model.cpp"
