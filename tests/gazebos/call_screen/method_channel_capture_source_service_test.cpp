// The capture sources listed by the host program, through a loopback channel whose other side
// answers like the host: raw pictures become PNG thumbnails, the ids become the ones the media
// client captures, malformed entries are dropped, errors fail the picker, and thumbnails refresh
// while the picker listens.
#include "event_loop.h"
#include "fake_clock.h"
#include "features/gazebos/presentation/call/gazebo_screen_share_picker_model.h"
#include "features/gazebos/presentation/call/method_channel_capture_source_service.h"
#include "loopback_messenger.h"

#include <QImage>

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

using codec::Map;
using codec::MethodCall;
using codec::MethodResult;
using codec::Value;
using namespace std::chrono_literals;

// Lays the pixels out as the host sends them: four bytes each, blue first, with no padding between
// rows. A 4 by 3 picture is 48 bytes.
Value picture(int width, int height, QRgb colour)
{
    codec::Bytes bgra;
    for (int i = 0; i < width * height; ++i) {
        bgra.push_back(std::uint8_t(qBlue(colour)));
        bgra.push_back(std::uint8_t(qGreen(colour)));
        bgra.push_back(std::uint8_t(qRed(colour)));
        // Full alpha, so that a decoded pixel can equal a qRgb value, which is opaque too.
        bgra.push_back(0xFF);
    }
    return Value(Map{{Value("width"), Value(width)}, {Value("height"), Value(height)},
                     {Value("bgra"), Value(std::move(bgra))}});
}

// Without a picture argument the key is still present and holds an empty Value.
Value entry(const char *id, const char *name, const char *kind, Value picture = {})
{
    return Value(Map{{Value("id"), Value(id)}, {Value("name"), Value(name)},
                     {Value("kind"), Value(kind)}, {Value("picture"), std::move(picture)}});
}

// Bytes that cannot be decoded give a null image, which then fails the size checks in the tests.
QImage decoded(const QByteArray &png)
{
    return QImage::fromData(png, "PNG");
}

// The host's side of the channel: answers "listSources" from `windows` / `screens`, or with
// `error` when set, and records every call.
class HostSide {
public:
    HostSide()
    {
        LoopbackMessenger::link(app, host);
        channel.setMethodCallHandler([this](MethodCall call) -> QCoro::Task<MethodResult> {
            // Recorded before the error check, so calls answered with an error count as well.
            calls.push_back(call);
            if (error) {
                // The stored error is copied, not used up: it answers each later call too, until a
                // test resets it.
                MethodResult answer = *error;
                co_return answer;
            }
            if (call.method != "listSources")
                co_return MethodResult::notImplemented();
            const std::string *kind = call.arguments.find("kind")->get<std::string>();
            // Both lists are read at the moment of the call, so a test changes the next answer
            // just by assigning a new list.
            co_return MethodResult::success(*kind == "screen" ? screens : windows);
        });
    }

    // The messengers are declared before the channel because the channel is built on `host`;
    // members are destroyed in reverse, so the channel goes first.
    LoopbackMessenger app;
    LoopbackMessenger host;
    MethodChannel channel{MethodChannelCaptureSourceService::kChannel, host};
    Value windows{codec::List{}};
    Value screens{codec::List{}};
    std::optional<MethodResult> error;
    std::vector<MethodCall> calls;
};

TEST(MethodChannelCaptureSourceService, PicturesArriveAsPngWithTheIdsTheMediaClientCaptures)
{
    // The host is declared before the service because the service is given its messenger, and so
    // it also outlives the service.
    HostSide host;
    FakeClock clock;
    MethodChannelCaptureSourceService service(host.app, clock);
    host.windows = Value(codec::List{
        entry("131072", "Заметки", "window", picture(4, 3, qRgb(200, 30, 40))),
        entry("65538", "Большое окно", "window", picture(320, 180, qRgb(10, 120, 250))),
        entry("42", "Без картинки", "window"),
    });
    const QList<CaptureSource> windows =
        test::waitFor(service.sources(CaptureSourceKind::window, QSize(320, 180)));

    ASSERT_EQ(host.calls.size(), 1u);
    // The requested thumbnail size travels as separate width and height values next to the kind.
    EXPECT_EQ(host.calls[0], (MethodCall{"listSources",
                                         Value(Map{{Value("kind"), Value("window")},
                                                   {Value("width"), Value(320)},
                                                   {Value("height"), Value(180)}})}));
    ASSERT_EQ(windows.size(), 3);
    // A window's number gains a "window:" prefix on the way in, while the screens below keep the
    // id that the host sent.
    EXPECT_EQ(windows[0].id, QStringLiteral("window:131072"));
    EXPECT_EQ(windows[0].name, QStringLiteral("Заметки"));
    EXPECT_EQ(windows[0].kind, CaptureSourceKind::window);
    const QImage small = decoded(windows[0].thumbnail);
    ASSERT_EQ(small.size(), QSize(4, 3));
    // Red and blue differ clearly in this colour, 200 against 40, so swapped channels would show.
    EXPECT_EQ(small.pixel(2, 1), qRgb(200, 30, 40));
    // The large picture went through the thread pool and arrives the same way.
    const QImage large = decoded(windows[1].thumbnail);
    ASSERT_EQ(large.size(), QSize(320, 180));
    // The bottom right pixel is the last one in the data, so a copy that stopped short would be
    // noticed here.
    EXPECT_EQ(large.pixel(319, 179), qRgb(10, 120, 250));
    EXPECT_TRUE(windows[2].thumbnail.isEmpty()) << "no picture: the picker draws its symbol";

    host.screens = Value(codec::List{entry("\\\\.\\DISPLAY1", "\\\\.\\DISPLAY1", "screen", picture(8, 5, qRgb(1, 2, 3))),
                                     entry("\\\\.\\DISPLAY2", "\\\\.\\DISPLAY2", "screen")});
    const QList<CaptureSource> screens =
        test::waitFor(service.sources(CaptureSourceKind::screen, QSize(320, 180)));
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(screens[0].id, QStringLiteral("\\\\.\\DISPLAY1")) << "the screen's name in Qt on that desktop";
    // The device path remains the id, but the name shown is a numbered one.
    EXPECT_EQ(screens[0].name, QStringLiteral("Экран 1"));
    EXPECT_EQ(screens[1].name, QStringLiteral("Экран 2"));
    EXPECT_EQ(decoded(screens[0].thumbnail).size(), QSize(8, 5));
}

TEST(MethodChannelCaptureSourceService, EntriesOfAnotherKindOrShapeAreDroppedAndBadPicturesLeftOut)
{
    HostSide host;
    FakeClock clock;
    MethodChannelCaptureSourceService service(host.app, clock);
    // 4 by 4 pixels make 64 bytes. The entry with id 4 claims 5 by 4 for the same bytes, which
    // would need 80.
    Value shortBytes = picture(4, 4, qRgb(9, 9, 9));
    // The byte count is right for the claimed size, 100000 * 1 * 4 = 400000, so the dimensions are
    // what rules this picture out.
    Value tooLarge = Value(Map{{Value("width"), Value(100000)}, {Value("height"), Value(1)},
                               {Value("bgra"), Value(codec::Bytes(400000, 0))}});
    // Six of the nine entries fail as a whole: two of another kind, an empty id, an id that is not
    // a number, a blank name and a value that is not a map. The other three are valid entries, two
    // of them with a picture that cannot be used.
    host.windows = Value(codec::List{
        entry("1", "Камера", "camera", picture(2, 2, qRgb(1, 1, 1))),
        entry("2", "Экран", "screen"),
        entry("", "Без id", "window"),
        entry("12; rm -rf", "Не число", "window"),
        entry("3", "   ", "window"),
        Value("not a map"),
        entry("4", "Короткие байты", "window",
              Value(Map{{Value("width"), Value(5)}, {Value("height"), Value(4)},
                        {Value("bgra"), *shortBytes.find("bgra")}})),
        entry("5", "Огромная", "window", tooLarge),
        entry("6", "Годное", "window", picture(2, 2, qRgb(5, 6, 7))),
    });
    const QList<CaptureSource> windows =
        test::waitFor(service.sources(CaptureSourceKind::window, QSize(320, 180)));
    QStringList ids;
    for (const CaptureSource &source : windows)
        ids.append(source.id);
    // A bad picture costs an entry its thumbnail and not its place, so 4 and 5 stay in the list in
    // the host's order.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("window:4"), QStringLiteral("window:5"),
                                QStringLiteral("window:6")}));
    EXPECT_TRUE(windows[0].thumbnail.isEmpty());
    EXPECT_TRUE(windows[1].thumbnail.isEmpty());
    EXPECT_FALSE(windows[2].thumbnail.isEmpty());

    // One malformed entry is skipped, but an answer that is no list at all is an error for the
    // caller and not an empty result.
    host.windows = Value("not a list");
    EXPECT_THROW(test::waitFor(service.sources(CaptureSourceKind::window, QSize(320, 180))),
                 PlatformException);
}

TEST(MethodChannelCaptureSourceService, AnErrorAnswerOrNoHostShowsThePickersRetry)
{
    struct Case {
        const char *name;
        std::optional<MethodResult> answer;
    };
    const Case cases[] = {
        {"error answer", MethodResult::error("invalid_arguments", "kind must be \"screen\" or \"window\"")},
        {"no handler on the host", MethodResult::notImplemented()},
    };
    for (const Case &c : cases) {
        // Host, service and picker are built anew for each case, so nothing carries over from the
        // previous failure.
        HostSide host;
        host.error = c.answer;
        FakeClock clock;
        MethodChannelCaptureSourceService service(host.app, clock);
        GazeboScreenSharePickerModel picker(&service, clock);
        picker.start();
        // The wait ends on the picker's own flag, not after a guessed number of event loop turns.
        ASSERT_TRUE(runUntil([&] { return !picker.loading(); })) << c.name;
        EXPECT_EQ(picker.body(), QStringLiteral("failed")) << c.name;

        // The host recovers before the retry, which shows that a failed picker can still reach its
        // list without being rebuilt.
        host.error.reset();
        // An empty name is accepted for a screen, unlike the blank window name dropped in the test
        // above.
        host.screens = Value(codec::List{entry("\\\\.\\DISPLAY1", "", "screen")});
        picker.retry();
        ASSERT_TRUE(runUntil([&] { return !picker.loading(); })) << c.name;
        EXPECT_EQ(picker.body(), QStringLiteral("sources")) << c.name;
        picker.close();
    }
}

TEST(MethodChannelCaptureSourceService, ThumbnailsRefreshWhileThePickerListens)
{
    HostSide host;
    FakeClock clock;
    MethodChannelCaptureSourceService service(host.app, clock);
    GazeboScreenSharePickerModel picker(&service, clock);
    host.screens = Value(codec::List{entry("\\\\.\\DISPLAY1", "", "screen", picture(4, 3, qRgb(1, 1, 1))),
                                     entry("\\\\.\\DISPLAY2", "", "screen", picture(4, 3, qRgb(2, 2, 2)))});
    picker.start();
    ASSERT_TRUE(runUntil([&] { return !picker.loading(); }));
    picker.choose(QStringLiteral("\\\\.\\DISPLAY2"));
    // Connected after the first listing, so it collects refreshes alone. It is also a second
    // listener beside the picker, which matters when the test stops listening at the end.
    QList<CaptureSource> announced;
    QObject::connect(&service, &CaptureSourceService::thumbnailChanged,
                     [&](const CaptureSource &source) { announced.append(source); });

    // The second screen's picture changes; the first stays.
    host.screens = Value(codec::List{entry("\\\\.\\DISPLAY1", "", "screen", picture(4, 3, qRgb(1, 1, 1))),
                                     entry("\\\\.\\DISPLAY2", "", "screen", picture(4, 3, qRgb(9, 9, 9))),
                                     entry("\\\\.\\DISPLAY3", "", "screen", picture(4, 3, qRgb(3, 3, 3)))});
    // One millisecond short of the period, the call count must still be the 1 from the first
    // listing; the next millisecond sets off the refresh.
    clock.advance(MethodChannelCaptureSourceService::kRefreshPeriod - 1ms);
    EXPECT_EQ(host.calls.size(), 1u);
    clock.advance(1ms);
    ASSERT_TRUE(runUntil([&] { return !announced.isEmpty(); }));
    // DISPLAY1 has the same picture as before and DISPLAY3 was not in the listing, which leaves
    // DISPLAY2 as the one to announce.
    ASSERT_EQ(announced.size(), 1) << "only a listed source whose picture changed";
    EXPECT_EQ(announced[0].id, QStringLiteral("\\\\.\\DISPLAY2"));
    EXPECT_EQ(decoded(announced[0].thumbnail).pixel(0, 0), qRgb(9, 9, 9));
    EXPECT_EQ(picker.selectedId(), QStringLiteral("\\\\.\\DISPLAY2")) << "the selection stays";
    // The picker has stored the announced picture itself, so its view gets the new one without
    // another listing.
    EXPECT_EQ(decoded(picker.thumbnailOf(QStringLiteral("\\\\.\\DISPLAY2"))).pixel(0, 0), qRgb(9, 9, 9));
    ASSERT_EQ(host.calls.size(), 2u);

    // Nothing changed: nothing announced.
    clock.advance(MethodChannelCaptureSourceService::kRefreshPeriod);
    // Waiting for the third call proves that a refresh took place. Draining afterwards lets its
    // answer be handled, since otherwise the unchanged count could merely mean that it had not
    // arrived yet.
    ASSERT_TRUE(runUntil([&] { return host.calls.size() == 3u; }));
    drainEventLoop();
    EXPECT_EQ(announced.size(), 1);

    // Once nobody listens, the host is asked no more.
    picker.close();
    // Closing the picker leaves the test's own slot connected. The null receiver disconnects
    // whatever is still attached to this signal, so that nobody listens.
    QObject::disconnect(&service, &CaptureSourceService::thumbnailChanged, nullptr, nullptr);
    // Three whole periods pass, so a timer that was still running would have raised the count
    // above 3.
    clock.advance(MethodChannelCaptureSourceService::kRefreshPeriod * 3);
    drainEventLoop();
    EXPECT_EQ(host.calls.size(), 3u);
}

} // namespace
} // namespace quillora::test
