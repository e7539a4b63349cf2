#include "features/users/data/x11_idle_source.h"

#include <QLibrary>
#include <QtGlobal>

#include <chrono>

// Xlib's headers define macros (None, Bool, Status, ...) that clash with names elsewhere, so
// they come last and only here.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace quillora {

namespace {

using OpenDisplay = Display *(*)(const char *);
using CloseDisplay = int (*)(Display *);
using DefaultRootWindowOf = Window (*)(Display *);
using FreeMemory = int (*)(void *);
using ErrorHandler = int (*)(Display *, XErrorEvent *);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using IoErrorExitHandler = void (*)(Display *, void *);
using SetIoErrorExitHandler = void (*)(Display *, IoErrorExitHandler, void *);
using QueryExtension = int (*)(Display *, int *, int *);
using AllocInfo = XScreenSaverInfo *(*)();
using QueryInfo = int (*)(Display *, Drawable, XScreenSaverInfo *);

// Set while one of our requests runs; Xlib reports protocol errors through a process-wide
// handler that, left at its default, ends the process.
bool g_requestFailed = false;

int recordError(Display *, XErrorEvent *)
{
    g_requestFailed = true;
    return 0;
}

bool isWaylandSession()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

struct X11IdleSource::Connection {
    QLibrary xlib{QStringLiteral("X11"), 6};
    QLibrary xss{QStringLiteral("Xss"), 1};
    CloseDisplay closeDisplay = nullptr;
    FreeMemory freeMemory = nullptr;
    SetErrorHandler setErrorHandler = nullptr;
    QueryInfo queryInfo = nullptr;
    Display *display = nullptr;
    Window root = 0;
    XScreenSaverInfo *info = nullptr;
    bool broken = false; // the connection to the X server was lost

    ~Connection()
    {
        if (info && freeMemory)
            freeMemory(info);
        // A lost connection is left alone: closing it would talk to the dead server again.
        if (display && closeDisplay && !broken)
            closeDisplay(display);
    }

    static void onConnectionLost(Display *, void *self)
    {
        static_cast<Connection *>(self)->broken = true;
    }

    // Loads the libraries and opens the display; false when any step is not possible.
    bool open()
    {
        if (isWaylandSession() || qEnvironmentVariableIsEmpty("DISPLAY"))
            return false;
        if (!xlib.load() || !xss.load())
            return false;
        const auto openDisplay = reinterpret_cast<OpenDisplay>(xlib.resolve("XOpenDisplay"));
        const auto rootWindow = reinterpret_cast<DefaultRootWindowOf>(xlib.resolve("XDefaultRootWindow"));
        const auto setIoExit = reinterpret_cast<SetIoErrorExitHandler>(xlib.resolve("XSetIOErrorExitHandler"));
        closeDisplay = reinterpret_cast<CloseDisplay>(xlib.resolve("XCloseDisplay"));
        freeMemory = reinterpret_cast<FreeMemory>(xlib.resolve("XFree"));
        setErrorHandler = reinterpret_cast<SetErrorHandler>(xlib.resolve("XSetErrorHandler"));
        const auto queryExtension = reinterpret_cast<QueryExtension>(xss.resolve("XScreenSaverQueryExtension"));
        const auto allocInfo = reinterpret_cast<AllocInfo>(xss.resolve("XScreenSaverAllocInfo"));
        queryInfo = reinterpret_cast<QueryInfo>(xss.resolve("XScreenSaverQueryInfo"));
        // Without the exit handler (Xlib before 1.8) a lost server would end the process.
        if (!openDisplay || !rootWindow || !setIoExit || !closeDisplay || !freeMemory
            || !setErrorHandler || !queryExtension || !allocInfo || !queryInfo)
            return false;

        display = openDisplay(nullptr);
        if (!display)
            return false;
        setIoExit(display, &Connection::onConnectionLost, this);
        int eventBase = 0;
        int errorBase = 0;
        if (!guarded([&] { return queryExtension(display, &eventBase, &errorBase); }))
            return false;
        root = rootWindow(display);
        info = allocInfo();
        return info != nullptr;
    }

    // Runs one request with the recording error handler in place; false when it failed.
    template<typename Request>
    bool guarded(Request request)
    {
        g_requestFailed = false;
        const ErrorHandler previous = setErrorHandler(&recordError);
        const int status = request();
        setErrorHandler(previous);
        return status != 0 && !g_requestFailed && !broken;
    }

    std::optional<Duration> idle()
    {
        if (broken || !guarded([&] { return queryInfo(display, root, info); }))
            return std::nullopt;
        return std::chrono::duration_cast<Duration>(std::chrono::milliseconds(info->idle));
    }
};

X11IdleSource::X11IdleSource() = default;

X11IdleSource::~X11IdleSource() = default;

std::optional<Duration> X11IdleSource::query()
{
    if (!m_tried) {
        m_tried = true;
        auto connection = std::make_unique<Connection>();
        if (connection->open())
            m_connection = std::move(connection);
    }
    if (!m_connection)
        return std::nullopt;
    return m_connection->idle();
}

QCoro::Task<std::optional<Duration>> X11IdleSource::idleTime()
{
    co_return query();
}

} // namespace quillora
