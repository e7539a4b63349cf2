/*
 * Lists screens or X11 windows with thumbnails grabbed through QScreen. Screens come from Qt
 * directly; windows are read from properties on the X11 root window and then on each listed
 * window, using the connection Qt already holds. The work is synchronous: the coroutine never
 * awaits, so grabbing, scaling and PNG encoding all happen in the caller's thread before the task
 * is returned.
 */
#include "features/gazebos/presentation/call/qt_capture_source_service.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#if QUILLORA_HAS_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include <memory>

namespace quillora {

namespace {

#if QUILLORA_HAS_XCB
// xcb replies are allocated with malloc, so unique_ptr must release them with free instead of
// delete.
struct Freed {
    void operator()(void *p) const { std::free(p); }
};

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // The 0 means the atom is created if the server does not know it; XCB_ATOM_NONE is left for a
    // failed request.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, Freed> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : XCB_ATOM_NONE;
}

QByteArray property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name,
                    xcb_atom_t type)
{
    // The length is counted in 4-byte units, so 1 << 16 reads at most 262144 bytes, or 65536
    // window ids. A property that is absent or of another type yields no bytes.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, name, type, 0, 1 << 16);
    std::unique_ptr<xcb_get_property_reply_t, Freed> reply(
        xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

QList<CaptureSource> x11Windows(QSize thumbnailSize)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Null when Qt runs on another platform plugin.
    if (!x11 || !x11->connection())
        return {};
    xcb_connection_t *connection = x11->connection();
    const xcb_screen_t *root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!root)
        return {};
    const xcb_atom_t clientList = atom(connection, "_NET_CLIENT_LIST");
    const xcb_atom_t wmName = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    const QByteArray ids = property(connection, root->root, clientList, XCB_ATOM_WINDOW);
    QList<CaptureSource> windows;
    QScreen *screen = QGuiApplication::primaryScreen();
    // The bound admits whole ids only: with 10 bytes, ids at 0 and 4 are read and the last 2 bytes
    // are ignored. memcpy avoids assuming that the byte array is aligned for an id.
    for (qsizetype at = 0; at + qsizetype(sizeof(xcb_window_t)) <= ids.size();
         at += sizeof(xcb_window_t)) {
        xcb_window_t window = 0;
        std::memcpy(&window, ids.constData() + at, sizeof(window));
        QString name = QString::fromUtf8(property(connection, window, wmName, utf8));
        // Older clients may set only the Latin-1 WM_NAME. A window with neither name is left out,
        // since the list would have nothing to call it.
        if (name.isEmpty())
            name = QString::fromLatin1(property(connection, window, XCB_ATOM_WM_NAME,
                                                XCB_ATOM_STRING));
        if (name.trimmed().isEmpty())
            continue;
        const QImage picture =
            screen ? screen->grabWindow(WId(window)).toImage() : QImage();
        // The id is written in decimal: window 0x400003 becomes "window:4194307".
        windows.append(CaptureSource{QStringLiteral("window:%1").arg(window), name.trimmed(),
                                     CaptureSourceKind::window,
                                     QtCaptureSourceService::encodeThumbnail(picture,
                                                                             thumbnailSize)});
    }
    return windows;
}
#endif

} // namespace

QByteArray QtCaptureSourceService::encodeThumbnail(const QImage &image, QSize size)
{
    if (image.isNull())
        return {};
    // 1920x1080 fitted into 320x200 gives 320x180; a smaller image is scaled up.
    const QImage fitted = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    fitted.save(&buffer, "PNG");
    return bytes;
}

QCoro::Task<QList<CaptureSource>> QtCaptureSourceService::sources(CaptureSourceKind kind,
                                                                  QSize thumbnailSize)
{
    QList<CaptureSource> listed;
    // Screens and pixmaps need a QGuiApplication; under a plain QCoreApplication, or none, the
    // list is empty.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        co_return listed;
    if (kind == CaptureSourceKind::screen) {
        int number = 0;
        for (QScreen *screen : QGuiApplication::screens()) {
            ++number;
            // Window 0 stands for the whole screen.
            const QImage picture = screen->grabWindow(0).toImage();
            listed.append(CaptureSource{screen->name(), numberedScreenName(number),
                                        CaptureSourceKind::screen,
                                        encodeThumbnail(picture, thumbnailSize)});
        }
        co_return listed;
    }
#if QUILLORA_HAS_XCB
    // An XCB build can still run on another platform, such as Wayland, where the window list stays
    // empty.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        listed = x11Windows(thumbnailSize);
#endif
    co_return listed;
}

} // namespace quillora

#include "moc_qt_capture_source_service.cpp"
