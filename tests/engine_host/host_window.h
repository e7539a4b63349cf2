#pragma once
// The host's main window on X11, as the Windows host's EngineWindow is on Win32: a top-level
// window titled "quillora", created hidden, whose one child is the engine's view (adopted:
// reparented and sized to the client area; the view then maps itself) and which is shown only
// once the engine has drawn a frame. Its events are read on the GLib main context; closing it (the window manager's
// close message) calls `onClose`.

#include <glib.h>

#include <functional>

typedef struct _XDisplay Display;

namespace quillora::engine_host {

class HostWindow {
public:
    // Null when the display cannot be opened.
    static HostWindow *open(int width, int height);
    ~HostWindow();
    HostWindow(const HostWindow &) = delete;
    HostWindow &operator=(const HostWindow &) = delete;

    // Makes the engine's view (an X window id) this window's child content.
    void adopt(unsigned long view);
    void show();
    void close();

    std::function<void()> onClose;

private:
    HostWindow(Display *display, unsigned long window);
    static gboolean dispatch(gpointer self);
    void handlePendingEvents();

    Display *m_display;
    unsigned long m_window;
    unsigned long m_view = 0;
    unsigned long m_deleteAtom;
    GSource *m_source = nullptr;
};

} // namespace quillora::engine_host
