#include "url_protocol.h"

#include "host_constants.h"
#include "program_folder.h"
#include "win32_api.h"

#include <string>

namespace quillora::host {

namespace {

// Writes one REG_SZ value (with its terminating zero) into a created or opened key of the user.
bool setStringValue(const std::wstring &keyPath, const wchar_t *valueName, const std::wstring &text)
{
    Win32Api &api = Win32();
    HKEY key = nullptr;
    if (api.RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const DWORD byteCount = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    const LSTATUS status = api.RegSetValueExW(key, valueName, 0, REG_SZ,
                                              reinterpret_cast<const BYTE *>(text.c_str()), byteCount);
    api.RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

} // namespace

bool RegisterUrlProtocol()
{
    // A path of MAX_PATH characters or more is not registered: programs that open the link may
    // not be able to start it.
    const std::optional<std::wstring> path = ExecutablePath();
    if (!path || path->size() >= MAX_PATH)
        return false;

    const std::wstring schemeKey = std::wstring(L"Software\\Classes\\") + kUrlScheme;
    if (!setStringValue(schemeKey, nullptr, L"URL:Quillora Protocol"))
        return false;
    if (!setStringValue(schemeKey, L"URL Protocol", L""))
        return false;
    // The link is handed over as the value of --link, and the program then passes it on alone:
    // whatever a crafted link holds, it cannot add options to the start.
    const std::wstring command = L"\"" + *path + L"\" --link \"%1\"";
    return setStringValue(schemeKey + L"\\shell\\open\\command", nullptr, command);
}

} // namespace quillora::host
