/*
 * Runs one camera visit from opening to a single result. The stream, the photo, the refusal and a
 * few flags are the whole state, and view() and controls() are worked out from them on each read.
 * open(), switchTo() and capture() wait on the camera and check `self` and m_shown before they
 * change that state. Sending, closing, disposal and destruction all go through finish(), where the
 * first outcome wins and later ones do nothing.
 */
#include "features/attachments/presentation/camera_sheet_view_model.h"

#include "core/async/spawn.h"
#include "core/storage/sqlite_database.h"
#include "ui/kit/overlays.h"

#include <QPointer>
#include <QVariant>

namespace quillora {

CameraSheetViewModel::CameraSheetViewModel(CameraPort &camera,
                                           std::unique_ptr<CameraPreview> preview, QObject *parent)
    : QObject(parent), m_camera(camera), m_preview(std::move(preview))
{
}

CameraSheetViewModel::~CameraSheetViewModel()
{
    // A sheet destroyed before it ended still completes its result with none, so nobody is left
    // waiting.
    dispose();
}

void CameraSheetViewModel::start()
{
    // m_started is never reset, so the camera is opened from here at most once.
    if (m_started || !m_shown)
        return;
    m_started = true;
    spawn(open(), "open the camera");
}

CameraSheetViewModel::View CameraSheetViewModel::view() const
{
    // The order matters: the stream keeps running behind a photo, so the photo must be tested
    // first.
    if (m_photo)
        return View::Photo;
    if (m_opening || m_flipping)
        return View::Spinner;
    if (m_refusal && !m_stream)
        return View::Refusal;
    return View::Live;
}

QString CameraSheetViewModel::refusalText() const
{
    if (!m_refusal)
        return {};
    switch (*m_refusal) {
    case CameraRefusal::denied:
        return kCameraDeniedText;
    case CameraRefusal::missing:
        return kCameraMissingText;
    case CameraRefusal::failed:
        break;
    }
    return kCameraFailedText;
}

bool CameraSheetViewModel::showSwitch() const
{
    // During a switch m_stream is null, and m_flipping keeps the button on the page, disabled,
    // until the next camera answers.
    return m_canSwitch && !m_photo && (m_stream || m_flipping);
}

QString CameraSheetViewModel::switchLabel() const
{
    return m_facing == CameraFacing::front ? QStringLiteral("Задняя камера")
                                           : QStringLiteral("Передняя камера");
}

CameraSheetViewModel::Controls CameraSheetViewModel::controls() const
{
    if (m_photo)
        return Controls::Review;
    if (m_stream)
        return Controls::Shutter;
    return Controls::None;
}

QCoro::Task<> CameraSheetViewModel::open()
{
    QPointer self(this);
    CameraSession session = co_await m_camera.open(CameraFacing::front);
    if (!self || !m_shown) {
        stopStream(session.stream);
        co_return;
    }
    if (!session.stream) {
        m_opening = false;
        // A session with neither a stream nor a reason counts as failed.
        m_refusal = session.refusal.value_or(CameraRefusal::failed);
        emit changed();
        co_return;
    }
    bool prepared = true;
    try {
        co_await m_preview->initialize();
    } catch (const std::exception &) {
        prepared = false;
    }
    if (!prepared) {
        // Until m_stream takes the stream over, this coroutine alone is responsible for it, so
        // each early exit has to stop it.
        stopStream(session.stream);
        if (self && m_shown) {
            m_opening = false;
            m_refusal = CameraRefusal::failed;
            emit changed();
        }
        co_return;
    }
    if (!self) {
        stopStream(session.stream);
        co_return;
    }
    m_previewReady = true;
    if (!m_shown) {
        stopStream(session.stream);
        co_return;
    }
    m_opening = false;
    m_refusal.reset();
    m_stream = session.stream;
    m_canSwitch = session.canSwitch;
    m_preview->setSource(m_stream);
    emit changed();
}

void CameraSheetViewModel::flip()
{
    if (!m_shown || m_flipping || m_capturing || m_photo || !m_stream)
        return;
    m_flipping = true;
    // Emptying m_stream at once makes shoot() do nothing and hides the shutter during the switch.
    // The old camera is stopped before the next is opened, as a device may refuse to run both.
    const std::shared_ptr<CameraStream> old = std::exchange(m_stream, nullptr);
    m_preview->setSource(nullptr);
    stopStream(old);
    emit changed();
    spawn(switchTo(otherFacing(m_facing)), "switch the camera");
}

QCoro::Task<> CameraSheetViewModel::switchTo(CameraFacing next)
{
    QPointer self(this);
    CameraPort &camera = m_camera;
    const CameraFacing current = m_facing;
    CameraFacing opened = next;
    CameraSession session = co_await camera.open(next);
    // When the other camera fails, the current one is opened again: if front to back fails,
    // `opened` returns to front, so the mirroring and the button's label stay right. A page that
    // has gone skips this second attempt.
    if (!session.stream && self && m_shown) {
        opened = current;
        session = co_await camera.open(current);
    }
    if (!self || !m_shown) {
        stopStream(session.stream);
        co_return;
    }
    m_flipping = false;
    if (session.stream) {
        m_facing = opened;
        m_stream = session.stream;
        m_canSwitch = session.canSwitch;
        m_refusal.reset();
        m_preview->setSource(m_stream);
    } else {
        // Both attempts failed. m_facing is unchanged, and with no stream view() shows the
        // refusal.
        m_refusal = session.refusal.value_or(CameraRefusal::failed);
    }
    emit changed();
}

void CameraSheetViewModel::shoot()
{
    if (!m_shown || !m_stream || m_capturing || m_photo)
        return;
    m_capturing = true;
    emit changed();
    // The coroutine holds its own shared pointer, so the stream object outlives a finish() that
    // drops m_stream while the frame is being taken.
    spawn(capture(m_stream), "take a photograph");
}

QCoro::Task<> CameraSheetViewModel::capture(std::shared_ptr<CameraStream> stream)
{
    QPointer self(this);
    QByteArray bytes;
    bool taken = true;
    try {
        bytes = co_await stream->captureFrame();
    } catch (const std::exception &) {
        taken = false;
    }
    if (!self || !m_shown)
        co_return;
    m_capturing = false;
    if (!taken || bytes.isEmpty()) {
        // The live picture stays; nothing is said.
        emit changed();
        co_return;
    }
    // The bytes are kept before decoding, so the review row appears at once and send() need not
    // wait for the picture. Until decoding ends, photo() is a null image.
    m_photo = bytes;
    m_photoImage = QImage();
    emit changed();
    auto decode = [bytes] { return QImage::fromData(bytes); };
    const QImage picture = co_await runBlocking(std::move(decode));
    // retake() may have cleared the photo during decoding, or another shot replaced it; comparing
    // the bytes drops the outdated picture.
    if (!self || !m_shown || m_photo != bytes)
        co_return;
    m_photoImage = picture;
    emit changed();
}

void CameraSheetViewModel::retake()
{
    if (!m_shown || !m_photo)
        return;
    // The camera needs no restart, because shooting never stopped the stream.
    m_photo.reset();
    m_photoImage = QImage();
    emit changed();
}

void CameraSheetViewModel::send()
{
    if (!m_shown || !m_photo)
        return;
    const QByteArray bytes = *m_photo;
    finish(bytes);
}

void CameraSheetViewModel::close()
{
    finish(std::nullopt);
}

void CameraSheetViewModel::dispose()
{
    finish(std::nullopt);
}

void CameraSheetViewModel::finish(std::optional<QByteArray> bytes)
{
    if (!m_shown)
        return;
    // Cleared first, so a close() or dispose() set off by the steps below returns at the guard and
    // the result is completed once.
    m_shown = false;
    if (m_preview) {
        // The preview lets go of the stream before the stream is stopped. dispose() is called only
        // on a preview whose initialize() succeeded.
        m_preview->setSource(nullptr);
        if (m_previewReady)
            m_preview->dispose();
    }
    stopStream(std::exchange(m_stream, nullptr));
    // Completed before closed() is sent, so the outcome is settled when the page reacts.
    m_result.complete(std::move(bytes));
    emit closed();
}

void CameraSheetViewModel::stopStream(const std::shared_ptr<CameraStream> &stream)
{
    if (stream)
        stream->stop();
}

QString cameraSheetSource()
{
    return QStringLiteral("qrc:/Quillora/features/attachments/presentation/CameraSheet.qml");
}

QCoro::Task<std::optional<QByteArray>> takePhotograph(Overlays &overlays, CameraPort &camera,
                                                      CameraPreviewFactory preview)
{
    // Deleted later: the page's QML may still read it while the overlay closes.
    auto *sheet = new CameraSheetViewModel(camera, preview());
    // Taken while the sheet exists, since the sheet may be deleted before the result is awaited at
    // the end.
    auto result = sheet->result();
    ModalRequest request;
    request.source = QUrl(cameraSheetSource());
    request.properties = {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(sheet)}};
    request.placement = PaneModalPlacement::FullWindow;
    sheet->start();
    std::exception_ptr failure;
    try {
        co_await overlays.open(request);
    } catch (...) {
        failure = std::current_exception();
    }
    // If the page went without an answer, this completes the result with none, so the last await
    // cannot hang. After send() it changes nothing.
    sheet->dispose();
    sheet->deleteLater();
    if (failure)
        std::rethrow_exception(failure);
    co_return co_await result;
}

} // namespace quillora

#include "moc_camera_sheet_view_model.cpp"
