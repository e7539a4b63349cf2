// A top-level Win32 window with DPI-aware creation, a title bar in the system theme and one child
// content window that always fills the client area.
#pragma once

#include <windows.h>

#include <string>

namespace quillora::host {

class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the window hidden, `origin` and `size` in logical pixels. False when the window or
    // its set-up (OnCreated) failed.
    bool Create(const std::wstring &title, const Point &origin, const Size &size);
    bool Show();
    // Ends the window: OnDestroyed, then the native window.
    void Destroy();
    void SetChildContent(HWND content);
    HWND Handle() const { return m_window; }
    void SetQuitOnClose(bool quitOnClose) { m_quitOnClose = quitOnClose; }
    RECT ClientArea() const;

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool OnCreated();
    virtual void OnDestroyed();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    HWND m_window = nullptr;
    HWND m_childContent = nullptr;
    bool m_quitOnClose = false;
};

} // namespace quillora::host
