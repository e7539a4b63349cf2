/*
 * Carries a link from a second process to the first and on to the application. SendAppLink finds
 * the link on a command line and sends its bytes under a tag; in the receiving process the window
 * delegate runs ReadHandedOverLink over the message and forwards an accepted link on the links
 * channel. The delegate's return value travels back as the message result, which is how the sender
 * learns the outcome. Both ends share the tag and the size limit.
 */
#include "app_links_plugin.h"

#include "command_line.h"
#include "host_constants.h"
#include "host_log.h"
#include "quillora/standard_codec.h"
#include "quillora_engine.h"
#include "text_conversion.h"
#include "win32_api.h"

namespace quillora::host {

std::optional<std::string> ReadHandedOverLink(const COPYDATASTRUCT &data)
{
    if (data.dwData != kLinkHandOverTag || !data.lpData || data.cbData == 0 ||
        data.cbData > kMaxHandedOverLinkBytes) {
        return std::nullopt;
    }
    // The length comes from cbData alone; a terminating null sent along would count as a character
    // and be refused below.
    std::string link(static_cast<const char *>(data.lpData), data.cbData);
    if (!codec::isValidUtf8(link) || !StartsWithIgnoringAsciiCase(std::string_view(link), kLinkPrefix))
        return std::nullopt;
    for (unsigned char c : link) {
        if (c < 0x20 || c == 0x7F)
            return std::nullopt;
    }
    return link;
}

void RegisterAppLinksPlugin(PluginRegistrar &registrar)
{
    BinaryMessenger *messenger = &registrar.messenger();
    registrar.AddWindowProcDelegate([messenger](HWND, UINT message, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
        if (message != WM_COPYDATA || !lparam)
            return std::nullopt;
        const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lparam);
        // A foreign tag yields no result, while a tagged but malformed link yields FALSE, which
        // the sender reads as a refusal.
        if (data->dwData != kLinkHandOverTag)
            return std::nullopt;
        const std::optional<std::string> link = ReadHandedOverLink(*data);
        if (!link) {
            LogHostEvent("refused a handed-over link that is not a well-formed quillora: link");
            return FALSE;
        }
        messenger->Send(QUILLORA_LINKS_CHANNEL,
                        codec::encodeMethodCall({QUILLORA_LINKS_METHOD_RECEIVED, codec::Value(*link)}));
        return TRUE;
    });
}

bool SendAppLinkToInstance(HWND window)
{
    return SendAppLink(window, ::GetCommandLineW());
}

bool SendAppLink(HWND window, const wchar_t *commandLine)
{
    const std::optional<std::wstring> link = FindLinkArgument(commandLine);
    if (!link)
        return false;
    const std::string text = ToUtf8(*link);
    if (text.empty() || text.size() > kMaxHandedOverLinkBytes)
        return false;
    COPYDATASTRUCT data{};
    data.dwData = kLinkHandOverTag;
    data.cbData = static_cast<DWORD>(text.size());
    data.lpData = const_cast<char *>(text.data());
    DWORD_PTR accepted = FALSE;
    const LRESULT sent = Win32().SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                                     SMTO_ABORTIFHUNG | SMTO_BLOCK, kLinkHandOverTimeoutMs, &accepted);
    // A zero `sent` means a timeout or failure, and then `accepted` says nothing about the link;
    // both must hold.
    return sent != 0 && accepted == TRUE;
}

} // namespace quillora::host
