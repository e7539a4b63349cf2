// The capture-sources channel without a desktop: the picture box fitting, which windows are
// offered, and the answers to calls of the wrong shape (an error, never a listing or a crash).
#include "capture_sources_plugin.h"
#include "desktop_capture.h"
#include "plugin_registration.h"
#include "support/recording_messenger.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillora::host {
namespace {

using codec::Map;
using codec::MethodCall;
using codec::Value;

// The smaller of the two side ratios sets the scale. For 400x300 in 320x180 they are 0.8 and 0.6,
// so the result is 240x180; for 1080x1920 the height ratio 0.09375 gives a width of 101.25, cut to
// 101. A source or box with a zero side gives 0x0, which also keeps the ratio from dividing by
// zero.
TEST(CaptureSources, PicturesFitTheBoxWithTheirAspectKept)
{
    struct Case {
        SIZE source;
        SIZE box;
        SIZE fitted;
    };
    const Case cases[] = {
        {{1920, 1080}, {320, 180}, {320, 180}},
        {{400, 300}, {320, 180}, {240, 180}},
        {{1080, 1920}, {320, 180}, {101, 180}},
        {{3000, 10}, {320, 180}, {320, 1}},   // never thinner than a pixel
        {{160, 90}, {320, 180}, {320, 180}},  // small windows grow to the box like the others
        {{0, 100}, {320, 180}, {0, 0}},
        {{100, 100}, {0, 180}, {0, 0}},
    };
    for (const Case &c : cases) {
        const SIZE fitted = FitInto(c.source, c.box);
        EXPECT_EQ(fitted.cx, c.fitted.cx) << c.source.cx << "x" << c.source.cy;
        EXPECT_EQ(fitted.cy, c.fitted.cy) << c.source.cx << "x" << c.source.cy;
    }
}

// Each refused row differs from the accepted `plain` window in a single trait, so a failing row
// names the condition that IsOfferedWindow no longer checks. A new trait that hides windows needs
// its own row here.
TEST(CaptureSources, OnlyVisibleTitledWindowsOfOtherProgramsAreOffered)
{
    const WindowTraits plain{.visible = true, .titled = true, .hasArea = true};
    EXPECT_TRUE(IsOfferedWindow(plain));
    struct Case {
        const char *name;
        WindowTraits traits;
    };
    const Case refused[] = {
        {"hidden", {.visible = false, .titled = true, .hasArea = true}},
        {"minimised", {.visible = true, .minimised = true, .titled = true, .hasArea = true}},
        {"tool window", {.visible = true, .toolWindow = true, .titled = true, .hasArea = true}},
        {"cloaked", {.visible = true, .cloaked = true, .titled = true, .hasArea = true}},
        {"own process", {.visible = true, .ofExcludedProcess = true, .titled = true, .hasArea = true}},
        {"untitled", {.visible = true, .titled = false, .hasArea = true}},
        {"no area", {.visible = true, .titled = true, .hasArea = false}},
    };
    for (const Case &c : refused)
        EXPECT_FALSE(IsOfferedWindow(c.traits)) << c.name;
}

// Arguments arrive from the application as loosely typed values, so the handler has to check the
// container, the presence of each key, the type and the range before it uses them. Each row breaks
// one of these and expects the same error code.
TEST(CaptureSources, CallsOfTheWrongShapeAreAnsweredWithAnError)
{
    const auto list = [](Value arguments) {
        return HandleCaptureSourcesCall(MethodCall{"listSources", std::move(arguments)}, 0);
    };
    const auto args = [](Value kind, Value width, Value height) {
        return Value(Map{{Value("kind"), std::move(kind)}, {Value("width"), std::move(width)},
                         {Value("height"), std::move(height)}});
    };
    struct Case {
        const char *name;
        Value arguments;
    };
    // The sides are tried as zero, negative, too large, text and fraction. The value 1 << 40 needs
    // a 64-bit integer and its low 32 bits are all zero, so the range has to be judged on the full
    // value and not on a shortened one.
    const Case cases[] = {
        {"no arguments", Value()},
        {"a list", Value(codec::List{Value("screen")})},
        {"no kind", Value(Map{{Value("width"), Value(320)}, {Value("height"), Value(180)}})},
        {"unknown kind", args("camera", 320, 180)},
        {"kind not text", args(1, 320, 180)},
        {"zero width", args("window", 0, 180)},
        {"negative height", args("screen", 320, -1)},
        {"huge box", args("window", 100000, 100000)},
        {"huge 64-bit side", args("window", std::int64_t(1) << 40, 180)},
        {"side as text", args("window", "320", 180)},
        {"side as a fraction", args("window", 320.5, 180)},
    };
    for (const Case &c : cases) {
        const codec::MethodResult result = list(c.arguments);
        // ASSERT rather than EXPECT, because the next line reads error(), which only makes sense
        // on an error result.
        ASSERT_TRUE(result.isError()) << c.name;
        EXPECT_EQ(result.error().code, "invalid_arguments") << c.name;
    }
    // The arguments here are well formed, so only the method name can lead to this answer: an
    // unknown method is "not implemented" and not "invalid_arguments".
    EXPECT_TRUE(HandleCaptureSourcesCall(MethodCall{"grab", args("window", 320, 180)}, 0).isNotImplemented());
}

// Runs the real RegisterPlugins against a small registry that records handlers, to prove that the
// channel is attached to the messenger of the right plugin and that calls through it reach the
// capture-sources handler.
TEST(CaptureSources, TheRealtimeMediaPluginServesTheChannel)
{
    class Registry : public PluginRegistry {
    public:
        class Registrar : public PluginRegistrar {
        public:
            explicit Registrar(testing::RecordingMessenger &messenger) : m_messenger(messenger) {}
            BinaryMessenger &messenger() override { return m_messenger; }
            void AddWindowProcDelegate(WindowProcDelegate) override {}

        private:
            testing::RecordingMessenger &m_messenger;
        };
        // One plugin name gets its own messenger and the other names share a second one, so a
        // channel registered under the wrong plugin turns up in `others`.
        PluginRegistrar &GetRegistrarForPlugin(const std::string &name) override
        {
            registrars.push_back(std::make_unique<Registrar>(name == "RealtimeMediaPlugin" ? media : others));
            return *registrars.back();
        }
        testing::RecordingMessenger media;
        testing::RecordingMessenger others;
        // Held by pointer because GetRegistrarForPlugin returns references to them: the vector may
        // move its elements as it grows, but the registrars stay where they are. Declared after
        // the messengers, they are destroyed before the objects they refer to.
        std::vector<std::unique_ptr<Registrar>> registrars;
    };
    Registry registry;
    RegisterPlugins(registry);
    ASSERT_EQ(registry.media.handlers.count("dev.vyt.quillora/capture-sources"), 1u);
    EXPECT_EQ(registry.others.handlers.count("dev.vyt.quillora/capture-sources"), 0u);

    // A plain text in place of the map is enough to show that the call arrived, and it is refused
    // before any window is listed, so the test needs no desktop.
    const std::optional<codec::MethodResult> answer =
        registry.media.call("dev.vyt.quillora/capture-sources", MethodCall{"listSources", Value("window")});
    ASSERT_TRUE(answer && answer->isError());
    EXPECT_EQ(answer->error().code, "invalid_arguments");
    // Bytes that are no method call at all are answered "not implemented".
    const std::uint8_t garbage[] = {0xFF, 0x01, 0x02};
    // The handler is called directly because the messenger's call() takes a MethodCall and could
    // not carry bytes that are none. An empty reply is how "not implemented" looks at this level.
    EXPECT_TRUE(registry.media.handlers.at("dev.vyt.quillora/capture-sources")(garbage).empty());
}

} // namespace
} // namespace quillora::host
