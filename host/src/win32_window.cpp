/*
 * Creates the host's top-level window, routes its messages to the C++ object and keeps the
 * engine's view filling the client area. Create registers the window class if needed and makes the
 * window; WM_NCCREATE then ties the handle to the object, so that later messages reach
 * HandleMessage. SetChildContent comes after Create and adopts the view, which from then on
 * follows the window's size and focus. An end can begin in Destroy or in the system's WM_DESTROY,
 * and the two paths meet through m_window.
 */
#include "win32_window.h"

#include "dpi.h"
#include "host_constants.h"
#include "system_theme.h"
#include "win32_api.h"

#include <dwmapi.h>

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace quillora::host {

namespace {

constexpr int kIconResourceId = 101;

// Live window objects; the class is unregistered when the last one ends.
int g_activeWindowCount = 0;

// Remembers whether the window class is registered, so that several windows can share it.
class WindowClassRegistrar {
public:
    static WindowClassRegistrar &instance()
    {
        static WindowClassRegistrar registrar;
        return registrar;
    }

    // The procedure matters only on the call that registers the class. The name is returned even
    // when registration fails, so Create relies on the window handle to notice.
    const wchar_t *windowClass(WNDPROC procedure)
    {
        if (!m_registered) {
            WNDCLASSW windowClass{};
            windowClass.style = CS_HREDRAW | CS_VREDRAW;
            windowClass.lpfnWndProc = procedure;
            windowClass.hInstance = ::GetModuleHandleW(nullptr);
            windowClass.hIcon = ::LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kIconResourceId));
            windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
            windowClass.lpszClassName = kMainWindowClassName;
            m_registered = ::RegisterClassW(&windowClass) != 0;
        }
        return kMainWindowClassName;
    }

    void unregister()
    {
        if (m_registered)
            ::UnregisterClassW(kMainWindowClassName, nullptr);
        m_registered = false;
    }

private:
    bool m_registered = false;
};

} // namespace

Win32Window::Win32Window()
{
    ++g_activeWindowCount;
}

Win32Window::~Win32Window()
{
    // Counted down first because Destroy compares the count with 0.
    --g_activeWindowCount;
    // A derived class is already gone here, so this reaches the OnDestroyed of this class;
    // clean-up of derived state belongs in the derived destructor.
    Destroy();
}

bool Win32Window::Create(const std::wstring &title, const Point &origin, const Size &size)
{
    // An object holds one window at a time, so an earlier one is ended first.
    Destroy();
    const wchar_t *windowClass = WindowClassRegistrar::instance().windowClass(WindowProc);

    // The monitor at the origin supplies the DPI that scales both position and size.
    const UINT dpi = Win32().MonitorDpiAt(POINT{origin.x, origin.y});
    // Passing this as the last argument lets WM_NCCREATE find the object; that message arrives
    // during this call, so m_window is set before it returns.
    HWND window = ::CreateWindowExW(0, windowClass, title.c_str(), WS_OVERLAPPEDWINDOW,
                                    ScaleToPhysical(origin.x, dpi), ScaleToPhysical(origin.y, dpi),
                                    ScaleToPhysical(size.width, dpi), ScaleToPhysical(size.height, dpi),
                                    nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplySystemTheme(window);
    // If this gives false, Create fails but the window still exists until Destroy.
    return OnCreated();
}

bool Win32Window::Show()
{
    return ::ShowWindow(m_window, SW_SHOWNORMAL);
}

void Win32Window::Destroy()
{
    OnDestroyed();
    if (m_window) {
        HWND window = m_window;
        // Cleared before the call below, because DestroyWindow sends WM_DESTROY at once and its
        // handler calls Destroy again. The inner call finds null and does not destroy the window
        // twice, but OnDestroyed runs again, so it must tolerate repeats.
        m_window = nullptr;
        ::DestroyWindow(window);
    }
    if (g_activeWindowCount == 0)
        WindowClassRegistrar::instance().unregister();
}

void Win32Window::SetChildContent(HWND content)
{
    // Needs a created window: with a null parent, SetParent would hand the view to the desktop.
    m_childContent = content;
    // The engine creates its view as a hidden top-level window; adopt it as a visible child.
    LONG_PTR style = ::GetWindowLongPtrW(content, GWL_STYLE);
    // Windows expects the popup style to be cleared and the child style set before SetParent; the
    // caption and sizing border would otherwise show inside the main window.
    style = (style & ~static_cast<LONG_PTR>(WS_POPUP | WS_CAPTION | WS_THICKFRAME)) | WS_CHILD | WS_VISIBLE;
    ::SetWindowLongPtrW(content, GWL_STYLE, style);
    ::SetParent(content, m_window);
    const RECT frame = ClientArea();
    ::MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    ::SetFocus(content);
}

RECT Win32Window::ClientArea() const
{
    // In client coordinates, left and top are 0, so right and bottom are the width and height.
    RECT frame{};
    ::GetClientRect(m_window, &frame);
    return frame;
}

// Being noexcept, it ends the program on an escaping exception instead of letting it unwind
// through system code.
LRESULT CALLBACK Win32Window::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // Messages that come before this one find no stored object and get the default handling.
    if (message == WM_NCCREATE) {
        const auto *create = reinterpret_cast<const CREATESTRUCTW *>(lparam);
        auto *self = static_cast<Win32Window *>(create->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // Has an effect only while WM_NCCREATE is being handled.
        Win32().EnableNonClientDpiScaling(window);
        self->m_window = window;
    } else if (auto *self = reinterpret_cast<Win32Window *>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return self->HandleMessage(window, message, wparam, lparam);
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        // The window is already being destroyed, so the cleared handle keeps Destroy from calling
        // DestroyWindow on it.
        m_window = nullptr;
        Destroy();
        if (m_quitOnClose)
            Win32().PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // Windows suggests a rectangle already scaled for the new DPI; the resulting WM_SIZE
        // resizes the view as well.
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        Win32().SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                             suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        // WM_SIZE can arrive during creation, before there is a view.
        if (m_childContent) {
            const RECT frame = ClientArea();
            ::MoveWindow(m_childContent, frame.left, frame.top, frame.right - frame.left,
                         frame.bottom - frame.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        // Keys go to the focused window, so the view must get the focus back when the main window
        // is activated.
        if (m_childContent)
            ::SetFocus(m_childContent);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window);
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

// The default accepts the window; the result becomes that of Create.
bool Win32Window::OnCreated()
{
    return true;
}

void Win32Window::OnDestroyed() {}

} // namespace quillora::host
