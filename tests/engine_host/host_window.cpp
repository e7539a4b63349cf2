/*
 * Opens its own X connection with one top-level window and feeds that connection's events into the
 * default GLib main context through a custom source. GLib asks the prepare and check functions
 * whether Xlib holds events, then dispatch drains the whole queue. From there a close request goes
 * to `onClose`, while size and map events are passed on to the adopted view. The view must
 * therefore be adopted before the window is shown, or it misses the focus given on mapping.
 */
#include "host_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <cstdio>

namespace quillora::engine_host {

namespace {

// An X request that fails (a window gone meanwhile) is written down, never fatal.
int reportError(Display *display, XErrorEvent *error)
{
    char text[160] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "[host] X error: %s\n", text);
    // Returning is what keeps the process alive, since Xlib's default handler exits.
    return 0;
}

// The display's events as a GLib source: ready when Xlib holds events, woken by the socket.
struct DisplaySource {
    // Must stay the first member: GLib allocates the whole struct but hands it around as a GSource
    // pointer, which is cast back.
    GSource base;
    Display *display;
    gpointer descriptor;
};

gboolean displayPrepare(GSource *source, gint *timeout)
{
    *timeout = -1;
    // Xlib may already have read events from the socket into its own queue, where polling the
    // descriptor would not show them. XPending sees those, and also flushes buffered requests
    // before the loop sleeps.
    return XPending(reinterpret_cast<DisplaySource *>(source)->display) > 0;
}

gboolean displayCheck(GSource *source)
{
    return XPending(reinterpret_cast<DisplaySource *>(source)->display) > 0;
}

gboolean displayDispatch(GSource *, GSourceFunc callback, gpointer data)
{
    return callback ? callback(data) : G_SOURCE_CONTINUE;
}

GSourceFuncs g_displayFuncs = {displayPrepare, displayCheck, displayDispatch, nullptr, nullptr, nullptr};

} // namespace

HostWindow *HostWindow::open(int width, int height)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    // The handler applies to the whole process, so it also covers other Xlib connections opened in
    // it.
    XSetErrorHandler(reportError);
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, screen);
    // This mask brings the ConfigureNotify and MapNotify events handled below; client messages
    // arrive without any mask.
    attributes.event_mask = StructureNotifyMask;
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, window, "quillora");
    // Xlib takes 32-bit format property data as an array of long, even where long has 64 bits, so
    // the pid is widened first.
    const long pid = static_cast<long>(::getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(&pid), 1);
    return new HostWindow(display, window);
}

HostWindow::HostWindow(Display *display, unsigned long window)
    : m_display(display), m_window(window),
      m_deleteAtom(XInternAtom(display, "WM_DELETE_WINDOW", False))
{
    // Announcing this protocol makes the window manager send a message on close; without it, it
    // may simply cut the connection.
    Atom protocols[] = {m_deleteAtom};
    XSetWMProtocols(m_display, m_window, protocols, 1);
    auto *source = reinterpret_cast<DisplaySource *>(g_source_new(&g_displayFuncs, sizeof(DisplaySource)));
    source->display = m_display;
    // The descriptor only wakes the loop; whether there is something to dispatch is decided by
    // XPending.
    source->descriptor = g_source_add_unix_fd(&source->base, ConnectionNumber(m_display), G_IO_IN);
    g_source_set_callback(&source->base, &HostWindow::dispatch, this, nullptr);
    g_source_attach(&source->base, nullptr);
    // Keeps the reference from g_source_new, which the destructor releases after detaching the
    // source.
    m_source = &source->base;
    XFlush(m_display);
}

HostWindow::~HostWindow()
{
    if (m_source) {
        // Detached before the display closes, because its callbacks use both the display and this
        // object.
        g_source_destroy(m_source);
        g_source_unref(m_source);
    }
    XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
}

void HostWindow::adopt(unsigned long view)
{
    m_view = view;
    // The view takes the window's present size here, since ConfigureNotify only reports later
    // changes.
    XWindowAttributes main{};
    XGetWindowAttributes(m_display, m_window, &main);
    XReparentWindow(m_display, view, m_window, 0, 0);
    XResizeWindow(m_display, view, static_cast<unsigned>(main.width), static_cast<unsigned>(main.height));
    // Unlike a Win32 child made visible by its style, the view maps itself once it sees it was
    // adopted: the toolkit keeps its own account of what it has mapped.
    XSync(m_display, False);
}

void HostWindow::show()
{
    XMapRaised(m_display, m_window);
    XFlush(m_display);
}

void HostWindow::close()
{
    // Only tells the owner; the X window itself lives until the destructor.
    if (onClose)
        onClose();
}

gboolean HostWindow::dispatch(gpointer self)
{
    static_cast<HostWindow *>(self)->handlePendingEvents();
    return G_SOURCE_CONTINUE;
}

void HostWindow::handlePendingEvents()
{
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        switch (event.type) {
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == m_deleteAtom)
                close();
            break;
        case ConfigureNotify:
            // The child content always fills the client area.
            if (event.xconfigure.window == m_window && m_view)
                XResizeWindow(m_display, m_view, static_cast<unsigned>(event.xconfigure.width),
                              static_cast<unsigned>(event.xconfigure.height));
            break;
        case MapNotify:
            // Shown: the view takes the keyboard, as the Windows host gives it the focus.
            if (event.xmap.window == m_window && m_view)
                XSetInputFocus(m_display, m_view, RevertToParent, CurrentTime);
            break;
        default:
            break;
        }
    }
    // Sends the resize and focus requests made above now, without waiting for the next XPending.
    XFlush(m_display);
}

} // namespace quillora::engine_host
