/*
 * Drives plugin registration through a recording registry, then calls the captured window-message
 * delegate by hand, with no real window or message loop. RegisterPlugins asks the registry for one
 * registrar per plugin; each registrar shares the registry's messenger and delegate list, so what
 * a plugin sends or hooks up can be read back from one object. The link tests build WM_COPYDATA
 * payloads and check both layers: the delegate's answer with the resulting channel call, and
 * ReadHandedOverLink's accept-or-refuse decision on its own.
 */
#include "app_links_plugin.h"
#include "plugin_registration.h"
#include "support/fake_win32.h"
#include "support/recording_messenger.h"

#include <gtest/gtest.h>

namespace quillora::host {
namespace {

using testing::RecordingMessenger;

// Keeps the names in call order, which lets the order of registration be compared as well as the
// set. Registrars refer back to this object, so it has to outlive any use of them.
class RecordingRegistry : public PluginRegistry {
public:
    class Registrar : public PluginRegistrar {
    public:
        explicit Registrar(RecordingRegistry &owner) : m_owner(owner) {}
        BinaryMessenger &messenger() override { return m_owner.messenger; }
        void AddWindowProcDelegate(WindowProcDelegate delegate) override
        {
            m_owner.delegates.push_back(std::move(delegate));
        }

    private:
        RecordingRegistry &m_owner;
    };

    // A registrar is allocated on the heap for each request, so the returned reference stays valid
    // when the vector grows and moves its pointers. Asking twice for one name would record it
    // twice and make a second registrar.
    PluginRegistrar &GetRegistrarForPlugin(const std::string &name) override
    {
        names.push_back(name);
        registrars.push_back(std::make_unique<Registrar>(*this));
        return *registrars.back();
    }

    RecordingMessenger messenger;
    std::vector<std::string> names;
    std::vector<std::unique_ptr<Registrar>> registrars;
    std::vector<PluginRegistrar::WindowProcDelegate> delegates;
};

// Builds the payload without copying the text: lpData points into the caller's string, which must
// therefore outlive the struct. cbData counts the bytes without a terminating zero, so the reader
// has to go by the length. The const_cast is needed because the Win32 field is not const.
COPYDATASTRUCT copyData(ULONG_PTR tag, const std::string &text)
{
    COPYDATASTRUCT data{};
    data.dwData = tag;
    data.cbData = static_cast<DWORD>(text.size());
    data.lpData = const_cast<char *>(text.data());
    return data;
}

TEST(PluginRegistration, RegistersThirteenPluginsInOrder)
{
    RecordingRegistry registry;
    RegisterPlugins(registry);
    EXPECT_EQ(registry.names,
              (std::vector<std::string>{"AppLinksPlugin", "AudioPlaybackPlugin", "ConnectivityPlugin",
                                        "DropTargetPlugin", "PushCorePlugin", "SecureStoragePlugin",
                                        "RealtimeMediaPlugin", "MediaRoomClientPlugin", "ClipboardFilesPlugin",
                                        "PermissionsPlugin", "SharePlugin", "UrlLauncherPlugin",
                                        "VideoPlayerPlugin"}));
    EXPECT_EQ(registry.delegates.size(), 1u); // only incoming links look at the window's messages
}

TEST(AppLinksPlugin, AHandedOverLinkReachesTheApplication)
{
    testing::FakeWin32 fake; // the host's log
    RecordingRegistry registry;
    RegisterPlugins(registry);
    // A reference into the vector is enough here because registration has finished and nothing
    // adds another delegate; at(0) throws if none was added.
    const auto &delegate = registry.delegates.at(0);

    // The capital scheme shows that the scheme is matched without regard to case, while the link
    // is forwarded exactly as it came, not lowercased.
    const std::string link = "QUILLORA://join?invite=abc";
    COPYDATASTRUCT data = copyData(kLinkHandOverTag, link);
    EXPECT_EQ(delegate(nullptr, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), std::optional<LRESULT>(TRUE));
    EXPECT_EQ(fake.log, "");
    ASSERT_EQ(registry.messenger.sent.size(), 1u);
    EXPECT_EQ(registry.messenger.sent[0].channel, "dev.vyt.quillora/links");
    EXPECT_EQ(registry.messenger.sent[0].call, (codec::MethodCall{"linkReceived", codec::Value(link)}));

    COPYDATASTRUCT refused = copyData(kLinkHandOverTag, "https://evil.test");
    EXPECT_EQ(delegate(nullptr, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&refused)), std::optional<LRESULT>(FALSE));
    EXPECT_EQ(fake.log, "quillora: refused a handed-over link that is not a well-formed quillora: link\n");
    // A tag other than kLinkHandOverTag gives nullopt, which leaves the message to other handlers,
    // even though the text is a good link. That differs from FALSE, which means the message was
    // ours and was refused.
    COPYDATASTRUCT foreign = copyData(0x1, link);
    EXPECT_EQ(delegate(nullptr, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&foreign)), std::nullopt);
    EXPECT_EQ(delegate(nullptr, WM_SIZE, 0, 0), std::nullopt);
    EXPECT_EQ(registry.messenger.sent.size(), 1u);
}

TEST(AppLinksPlugin, OnlyWellFormedLinksAreRead)
{
    struct Case {
        const char *name;
        ULONG_PTR tag;
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {"link", kLinkHandOverTag, "quillora://join/x", true},
        {"capital scheme", kLinkHandOverTag, "QuilLora:open", true},
        {"non-ASCII", kLinkHandOverTag, "quillora://chat/Привет", true},
        {"other tag", 0x51, "quillora://join/x", false},
        {"empty", kLinkHandOverTag, "", false},
        {"other scheme", kLinkHandOverTag, "https://x", false},
        {"invalid UTF-8", kLinkHandOverTag, std::string("quillora://\xC3\x28"), false},
        {"control character", kLinkHandOverTag, std::string("quillora://a\nb"), false},
        {"zero byte", kLinkHandOverTag, std::string("quillora://a\0b", 13), false},
        {"at the size limit", kLinkHandOverTag, "quillora:" + std::string(kMaxHandedOverLinkBytes - 9, 'a'), true},
        {"too long", kLinkHandOverTag, "quillora:" + std::string(kMaxHandedOverLinkBytes, 'a'), false},
    };
    for (const Case &c : cases) {
        const COPYDATASTRUCT data = copyData(c.tag, c.text);
        const std::optional<std::string> link = ReadHandedOverLink(data);
        EXPECT_EQ(link.has_value(), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(*link, c.text) << c.name;
        }
    }
}

} // namespace
} // namespace quillora::host
