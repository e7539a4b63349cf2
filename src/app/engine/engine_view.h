#pragma once
// The application's window as the engine's view. It is made hidden, as a top-level native
// window; the host adopts it as the child content of its own window and then asks for the next
// frame, and the view shows itself once it has been adopted: on X11 when its window is
// reparented, on Windows when it has a parent at that request, elsewhere at the first request.
// The host's next-frame callback runs once, after the next frame the view has swapped.

#include "quillora_engine.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QAbstractNativeEventFilter;
class QQuickWindow;

namespace quillora {

class EngineView final : public QObject {
    Q_OBJECT
public:
    explicit EngineView(QQuickWindow &window, QObject *parent = nullptr);
    ~EngineView() override;

    // The view's native window (the X11 window id, the HWND); null once the window is gone.
    void *nativeWindow() const;
    // Replaces an earlier request; null cancels it.
    void setNextFrameCallback(QuilloraFrameCallback callback, void *userData);
    // Schedules a frame even when nothing changed.
    void forceRedraw();

    bool isAdopted() const { return m_adopted; }

private:
    void adopted();
    void showIfAdopted();
    void onFrameSwapped();

    QPointer<QQuickWindow> m_window;
    QuilloraFrameCallback m_frame = nullptr;
    void *m_frameUser = nullptr;
    bool m_adopted = false;
    std::unique_ptr<QAbstractNativeEventFilter> m_reparenting;
};

} // namespace quillora
