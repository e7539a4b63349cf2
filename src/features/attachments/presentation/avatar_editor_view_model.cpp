/*
 * Takes a picked picture from decoding through framing to a rendered file, with m_phase deciding
 * what is allowed at each point. open() leads from loading to ready or failed; apply() leads from
 * ready to busy, and back to ready when no file came out. The framing is held as a zoom and a pan,
 * and crop() turns them into picture pixels using the picture's size and the stage's side. Drags,
 * wheel turns and keys all end in move(). The coroutines hold a QPointer and check it and m_closed
 * after each wait, because showAvatarEditor() may have closed and deleted the model meanwhile.
 */
#include "features/attachments/presentation/avatar_editor_view_model.h"

#include "core/async/spawn.h"
#include "core/storage/sqlite_database.h"
#include "features/attachments/data/picked_bytes.h"
#include "ui/kit/overlays.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace quillora {

namespace {

constexpr int kOutputSide = 512;
constexpr double kWheelStep = 1.1;

// The first frame of the picture at `path`, turned upright; null when it cannot be read.
QImage decodeFirstFrame(const QString &path)
{
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    // This must be set before read(): photographs often keep their rotation as metadata, and would
    // otherwise appear sideways.
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

AvatarEditorViewModel::AvatarEditorViewModel(PickedFile file, AttachmentStagingFolder *staging,
                                             QObject *parent)
    : AvatarEditorViewModel(std::move(file), staging, &AvatarEditorViewModel::renderAvatar, parent)
{
}

AvatarEditorViewModel::AvatarEditorViewModel(PickedFile file, AttachmentStagingFolder *staging,
                                             Render render, QObject *parent)
    : QObject(parent), m_file(std::move(file)), m_staging(staging), m_render(std::move(render))
{
}

QByteArray AvatarEditorViewModel::renderAvatar(QImage picture, QRectF rect)
{
    if (picture.isNull() || rect.isEmpty())
        return {};
    QImage canvas(kOutputSide, kOutputSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so anything the picture does not cover would be noise
    // without this fill.
    canvas.fill(Qt::transparent);
    {
        // The inner block ends the painter before the canvas is encoded.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A 1024 x 1024 `rect` is halved to fit, while a 256 x 256 one is doubled.
        painter.drawImage(QRectF(0, 0, kOutputSide, kOutputSide), picture, rect);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !canvas.save(&buffer, "PNG"))
        return {};
    return bytes;
}

QString AvatarEditorViewModel::phase() const
{
    switch (m_phase) {
    case Phase::loading:
        return QStringLiteral("loading");
    case Phase::ready:
        return QStringLiteral("ready");
    case Phase::failed:
        return QStringLiteral("failed");
    case Phase::busy:
        return QStringLiteral("busy");
    }
    return {};
}

void AvatarEditorViewModel::notify()
{
    if (!m_closed)
        emit changed();
}

QCoro::Task<> AvatarEditorViewModel::open()
{
    QPointer self(this);
    const QString path = m_file.locator;
    auto decode = [path] { return decodeFirstFrame(path); };
    QImage picture = co_await runBlocking(std::move(decode));
    // `self` is tested first because m_closed belongs to the model and cannot be read once that is
    // gone.
    if (!self || m_closed)
        co_return; // the picture goes with this frame
    if (picture.isNull()) {
        m_phase = Phase::failed;
    } else {
        m_picture = std::move(picture);
        m_phase = Phase::ready;
    }
    notify();
}

AvatarCrop AvatarEditorViewModel::crop() const
{
    // Built anew on each call, so a new picture or stage side counts at once. The size is a
    // default QSizeF until decoding succeeds and again after close().
    return AvatarCrop(m_picture.isNull() ? QSizeF() : QSizeF(m_picture.size()), m_stageSide);
}

void AvatarEditorViewModel::setStageSide(double side)
{
    if (m_stageSide == side)
        return;
    m_stageSide = side;
    // A smaller stage leaves less room to move.
    m_pan = crop().clampPan(m_pan, m_zoom);
    notify();
}

void AvatarEditorViewModel::beginGesture()
{
    m_gestureZoom = m_zoom;
    m_gesturePan = m_pan;
}

void AvatarEditorViewModel::updateGesture(QPointF offset, double factor)
{
    move(offset, factor);
}

void AvatarEditorViewModel::move(QPointF offset, double factor)
{
    if (m_phase != Phase::ready)
        return;
    const AvatarCrop geometry = crop();
    // `factor` counts from the gesture's start, not from the last update: from zoom 2, updates of
    // 1.5 and then 1.6 give 3 and 3.2, within the limit. std::clamp needs maxZoom() to be at least
    // 1.
    const double zoom = std::clamp(m_gestureZoom * factor, 1.0, geometry.maxZoom());
    m_zoom = zoom;
    // The pan grows by the zoom ratio really reached, so the point at the stage's centre stays
    // put: a pan of 30 becomes 60 when zoom goes from 1 to 2, and then the offset is added. Using
    // `factor` here would shift the picture once zoom hits its limit.
    m_pan = geometry.clampPan(m_gesturePan * (zoom / m_gestureZoom) + offset, zoom);
    notify();
}

void AvatarEditorViewModel::wheel(double deltaY)
{
    // Each turn is a whole gesture, so turns build on each other: two steps in from zoom 1 give
    // 1.21.
    beginGesture();
    move({0, 0}, deltaY < 0 ? kWheelStep : 1 / kWheelStep);
}

void AvatarEditorViewModel::panBy(QPointF offset)
{
    beginGesture();
    move(offset, 1);
}

void AvatarEditorViewModel::zoomBy(double factor)
{
    beginGesture();
    move({0, 0}, factor);
}

QCoro::Task<std::optional<PickedFile>> AvatarEditorViewModel::apply()
{
    if (m_phase != Phase::ready)
        co_return std::nullopt;
    // Set before the first wait, so a second apply() gives none and move() ignores gestures while
    // the render runs.
    m_phase = Phase::busy;
    notify();
    QPointer self(this);
    // The worker gets its own copies, so close() can drop m_picture during the render. QImage
    // shares its pixels, which keeps the copy cheap.
    auto draw = [render = m_render, picture = m_picture, rect = frame()] {
        return render(picture, rect);
    };
    const QByteArray bytes = co_await runBlocking(std::move(draw));
    if (!self || m_closed)
        co_return std::nullopt;
    std::optional<PickedFile> file;
    if (!bytes.isEmpty())
        file = co_await photographToFile(m_staging, bytes, kAvatarFileName);
    if (!self || m_closed)
        co_return std::nullopt;
    // On success the phase stays busy, so the picture cannot be moved or applied again before the
    // page closes.
    if (!file) {
        m_phase = Phase::ready;
        notify();
    }
    co_return file;
}

void AvatarEditorViewModel::requestApply()
{
    QPointer self(this);
    // The editor is passed as a parameter, not captured: a coroutine keeps its parameters, but the
    // lambda object is gone once requestApply() returns.
    auto run = [](QPointer<AvatarEditorViewModel> editor) -> QCoro::Task<> {
        std::optional<PickedFile> file = co_await editor->apply();
        if (!editor || editor->m_closed || !file)
            co_return;
        // Stored before the signal, so a listener can already read result().
        editor->m_result = std::move(file);
        emit editor->applied();
    };
    if (m_phase == Phase::ready)
        spawn(run(self), "avatar apply");
}

double AvatarEditorViewModel::stageSideFor(double width, double height)
{
    // An area of 400 x 300 gives 252; 800 x 600 gives 552, cut to 520; 150 x 100 gives 52, raised
    // to 120.
    return std::clamp(std::min(width, height) - 48, 120.0, 520.0);
}

void AvatarEditorViewModel::close()
{
    m_closed = true;
    m_picture = QImage();
}

QString avatarEditorSource()
{
    return QStringLiteral("qrc:/Quillora/features/attachments/presentation/AvatarEditor.qml");
}

QCoro::Task<std::optional<PickedFile>> showAvatarEditor(
    Overlays &overlays, PickedFile file, AttachmentStagingFolder *staging,
    std::function<void(AvatarEditorViewModel &)> opened)
{
    // Deleted later: the page's QML may still read it while the layer closes.
    auto *editor = new AvatarEditorViewModel(std::move(file), staging);
    // Called before loading starts, so the caller can connect to the model before its first
    // change.
    if (opened)
        opened(*editor);
    spawn(editor->open(), "avatar editor");
    ModalRequest request;
    request.source = QUrl(avatarEditorSource());
    request.properties = {{QStringLiteral("editor"), QVariant::fromValue<QObject *>(editor)}};
    request.placement = PaneModalPlacement::FullWindow;
    std::exception_ptr failure;
    std::optional<QVariant> closedWith;
    try {
        closedWith = co_await overlays.open(request);
    } catch (...) {
        // Kept and rethrown later, so the same cleanup runs whether the layer closed or failed.
        failure = std::current_exception();
    }
    std::optional<PickedFile> result = editor->result();
    editor->close();
    editor->deleteLater();
    if (failure)
        std::rethrow_exception(failure);
    // A stored result counts only when the layer closed with true; any other closing gives none.
    if (!closedWith || !closedWith->toBool())
        co_return std::nullopt;
    co_return result;
}

} // namespace quillora

#include "moc_avatar_editor_view_model.cpp"
