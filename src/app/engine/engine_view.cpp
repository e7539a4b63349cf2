/*
 * Shows the hidden window once the host has taken it in, and turns swapped frames into one-shot
 * host callbacks. Adoption is noticed by a native event filter under xcb, by a parent check on
 * Windows, and by the first request elsewhere; each way ends in adopted(), which acts once. At
 * most one frame callback is pending, held in m_frame until onFrameSwapped takes it.
 */
#include "app/engine/engine_view.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(QUILLORA_HAVE_XCB)
#include <xcb/xcb.h>
#endif

namespace quillora {

namespace {

#if defined(QUILLORA_HAVE_XCB) && !defined(Q_OS_WIN)
// Sees the X server tell that the view's window was given a parent: the host adopted it.
class ReparentWatch final : public QAbstractNativeEventFilter {
public:
    ReparentWatch(xcb_window_t window, std::function<void()> adopted)
        : m_window(window), m_adopted(std::move(adopted))
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        // An empty m_adopted means the adoption has been reported already, so later events are
        // passed over.
        if (eventType != "xcb_generic_event_t" || !m_adopted)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit only marks an event sent by another client, so it is masked off: 0x15 and
        // 0x95 both count as a reparent (21).
        if ((event->response_type & ~0x80) != XCB_REPARENT_NOTIFY)
            return false;
        const auto *reparent = static_cast<const xcb_reparent_notify_event_t *>(message);
        if (reparent->window == m_window) {
            // Run once, after this event has gone through the platform's own handling.
            QMetaObject::invokeMethod(qApp, std::exchange(m_adopted, {}), Qt::QueuedConnection);
        }
        // The event is never consumed, as Qt has to handle it too.
        return false;
    }

private:
    xcb_window_t m_window;
    std::function<void()> m_adopted;
};
#endif

} // namespace

EngineView::EngineView(QQuickWindow &window, QObject *parent) : QObject(parent), m_window(&window)
{
    // The scene graph may emit this on its render thread; the queued connection brings the host's
    // callback to the thread of this object.
    connect(&window, &QQuickWindow::frameSwapped, this, &EngineView::onFrameSwapped,
            Qt::QueuedConnection);
#if defined(QUILLORA_HAVE_XCB) && !defined(Q_OS_WIN)
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The report is queued on the application object and can arrive after the view is
        // destroyed, hence the guarded pointer.
        QPointer self(this);
        // winId() creates the native window if there is none yet, so the id is known before the
        // host can reparent it.
        m_reparenting = std::make_unique<ReparentWatch>(static_cast<xcb_window_t>(window.winId()),
                                                        [self] {
                                                            if (self)
                                                                self->adopted();
                                                        });
        QCoreApplication::instance()->installNativeEventFilter(m_reparenting.get());
    }
#endif
}

EngineView::~EngineView()
{
    if (m_reparenting && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(m_reparenting.get());
}

void *EngineView::nativeWindow() const
{
    return m_window ? reinterpret_cast<void *>(m_window->winId()) : nullptr;
}

void EngineView::setNextFrameCallback(QuilloraFrameCallback callback, void *userData)
{
    m_frame = callback;
    m_frameUser = callback ? userData : nullptr;
    showIfAdopted();
}

void EngineView::forceRedraw()
{
    // A redraw counts as a request too, so it can be what shows the window.
    showIfAdopted();
    if (m_window)
        m_window->update();
}

void EngineView::adopted()
{
    if (m_adopted || !m_window)
        return;
    m_adopted = true;
    m_window->show();
    m_window->update();
}

void EngineView::showIfAdopted()
{
    if (m_adopted)
        return;
#if defined(Q_OS_WIN)
    // While there is no parent nothing happens, and the next request checks again.
    if (m_window && ::GetParent(reinterpret_cast<HWND>(m_window->winId())))
        adopted();
#else
    // X11 tells of the adoption by itself; a platform that cannot shows the view when the host
    // first asks for a frame.
    if (!m_reparenting)
        adopted();
#endif
}

void EngineView::onFrameSwapped()
{
    // Both fields are cleared before the call, so a callback may ask for the following frame from
    // inside itself and that request is kept.
    if (QuilloraFrameCallback callback = std::exchange(m_frame, nullptr))
        callback(std::exchange(m_frameUser, nullptr));
}

} // namespace quillora

#include "moc_engine_view.cpp"
