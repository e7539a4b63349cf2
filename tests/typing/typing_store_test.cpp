// The typing store on a real realtime connection over the scripted transport and fake clock.

#include "core/json/json.h"
#include "features/realtime/domain/socket_protocol.h"
#include "features/typing/data/typing_store.h"
#include "features/typing/domain/typing_sentence.h"
#include "realtime/realtime_harness.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Starts each test with a ready connection, chat "c1" confirmed and the sent frames cleared, so a
// test sees only the traffic it causes. The signed-in user is "me", and `changes` counts the
// store's notifications.
struct TypingFixture {
    TypingFixture()
    {
        h.connectReady();
        h.rt().subscribeToChat("c1");
        h.confirm("c1");
        h.socket().clearSent();
        store = std::make_unique<TypingStore>(h.rt(), [this] { return me; }, h.clock);
        QObject::connect(store.get(), &TypingStore::changed, store.get(), [this] { ++changes; });
    }

    // A typing event of the chat scope; `extra` members go into data, `envelope` ones beside it.
    void event(const char *type, const QString &chatId, const Json &userId,
               Json extra = Json::object(), Json envelope = Json::object())
    {
        Json frame = Json::object();
        frame["type"] = type;
        frame["version"] = 1;
        frame["scope"] = {{"type", "chat"}, {"id", toStd(chatId)}};
        Json data = Json::object();
        data["userId"] = userId;
        for (auto it = extra.begin(); it != extra.end(); ++it)
            data[it.key()] = it.value();
        frame["data"] = data;
        // Envelope members are written last, so they replace the defaults above: passing
        // {"version": 2} sends version 2 instead of 1.
        for (auto it = envelope.begin(); it != envelope.end(); ++it)
            frame[it.key()] = it.value();
        h.serverSends(toQString(writeCompact(frame)));
    }
    void started(const QString &user, Json extra = Json::object(), Json envelope = Json::object())
    {
        event("typing.started", "c1", toStd(user), std::move(extra), std::move(envelope));
    }
    QString inSeconds(Duration d) const { return formatIso8601(h.clock.now() + d); }
    QStringList typists(const QString &chatId = QStringLiteral("c1")) const
    {
        return store->typistsIn(chatId);
    }
    QStringList typingFrames() const
    {
        QStringList out;
        // Only the transport's last socket is read, so after a reconnect the frames sent on the
        // earlier connection do not appear here.
        for (const QString &sent : h.transport->last()->sent()) {
            if (sent.contains("typing."))
                out.append(sent);
        }
        return out;
    }

    RealtimeHarness h;
    std::optional<QString> me = QStringLiteral("me");
    // Declared after the harness and `me`, so it is destroyed before both, which its connection,
    // clock and user callback refer to.
    std::unique_ptr<TypingStore> store;
    int changes = 0;
};

} // namespace

TEST(TypingStore, TypistsAreKeptInTheOrderTheyStartedAndNotifiedOnlyWhenAdded)
{
    TypingFixture f;
    f.started("ann");
    f.started("bob");
    f.started("ann"); // only extends her deadline
    EXPECT_EQ(f.typists(), (QStringList{"ann", "bob"}));
    EXPECT_EQ(f.changes, 2);
    EXPECT_TRUE(f.typists("c2").isEmpty());

    f.event("typing.stopped", "c1", "ann");
    f.event("typing.stopped", "c1", "nobody");
    EXPECT_EQ(f.typists(), QStringList{"bob"});
    // Two arrivals and ann's stop make three; her repeated start and the stop of an unknown user
    // notify nobody.
    EXPECT_EQ(f.changes, 3);
}

TEST(TypingStore, OnlyTypingEventsOfVersionOneOrWithoutAReadableVersionCount)
{
    // An unreadable version is let through, while a readable one must be 1, whether it comes as a
    // number or as text.
    const struct {
        const char *name;
        Json version;
        bool shown;
    } cases[] = {
        {"1", 1, true},
        {"text 1", "1", true},
        {"2", 2, false},
        {"text 2", "2", false},
        {"null", nullptr, true},
        {"real 1.0", 1.0, true}, // unreadable, so accepted
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TypingFixture f;
        Json envelope = Json::object();
        envelope["version"] = c.version;
        f.started("ann", Json::object(), envelope);
        EXPECT_EQ(f.typists().size(), c.shown ? 1 : 0);
    }
    TypingFixture f;
    // The frame has no version, which is acceptable by itself, so it is the type that gets it
    // ignored.
    f.h.serverSends(R"({"type":"typing.updated","scope":{"type":"chat","id":"c1"},"data":{"userId":"ann"}})");
    EXPECT_TRUE(f.typists().isEmpty());
}

TEST(TypingStore, ChatComesFromTheChatScopeElseFromData)
{
    TypingFixture f;
    // Both places name a chat here; the scope's "c1" wins and "c9" stays empty.
    f.event("typing.started", "c1", "ann", {{"chatId", "c9"}});
    EXPECT_EQ(f.typists("c1"), QStringList{"ann"});
    EXPECT_TRUE(f.typists("c9").isEmpty());

    f.h.serverSends(R"({"type":"typing.started","scope":{"type":"account"},"data":{"chatId":"c2","userId":"bob"}})");
    // A numeric chat id is accepted and becomes the text "7", unlike the numeric user id further
    // down, which is ignored.
    f.h.serverSends(R"({"type":"typing.started","data":{"chatId":7,"userId":"cid"}})");
    EXPECT_EQ(f.typists("c2"), QStringList{"bob"});
    EXPECT_EQ(f.typists("7"), QStringList{"cid"});

    // Ignored: no chat, an empty chat, a user that is not a text, the signed-in user.
    f.h.serverSends(R"({"type":"typing.started","data":{"userId":"dan"}})");
    f.h.serverSends(R"({"type":"typing.started","data":{"chatId":"","userId":"dan"}})");
    f.h.serverSends(R"({"type":"typing.started","data":{"chatId":"c3","userId":42}})");
    f.event("typing.started", "c3", "me");
    EXPECT_TRUE(f.typists("c3").isEmpty());
    // Ann, bob and cid each notified once; the four ignored events added nothing.
    EXPECT_EQ(f.changes, 3);
}

TEST(TypingStore, ServerDeadlinesAreUsedUpTo30SecondsAheadElse8Seconds)
{
    // The usable range excludes now and includes 30 s: 0 s and 31 s both fall back to 8 s, while
    // exactly 30 s is kept.
    const struct {
        const char *name;
        std::optional<Duration> serverAhead;
        Duration shownFor;
    } cases[] = {
        {"10 s ahead", 10s, 10s},
        {"30 s ahead", 30s, 30s},
        {"31 s ahead", 31s, 8s},
        {"already past", -1s, 8s},
        {"right now", 0s, 8s},
        {"none", std::nullopt, 8s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TypingFixture f;
        Json extra = Json::object();
        if (c.serverAhead)
            extra["expiresAt"] = toStd(f.inSeconds(*c.serverAhead));
        f.started("ann", extra);
        // Checks both sides of the deadline: the typist is still listed 1 ms before it and gone
        // exactly at it, so 10 s ahead means present at 9.999 s and absent at 10 s.
        f.h.clock.advance(c.shownFor - 1ms);
        EXPECT_EQ(f.typists(), QStringList{"ann"});
        f.h.clock.advance(1ms);
        EXPECT_TRUE(f.typists().isEmpty());
        EXPECT_EQ(f.changes, 2);
    }
    TypingFixture f;
    // A deadline given as a number instead of text is not used, so the 8 s default applies.
    f.started("ann", {{"expiresAt", 1767225610000}});
    f.h.clock.advance(8s);
    EXPECT_TRUE(f.typists().isEmpty());
}

TEST(TypingStore, ARepeatedStartMovesTheDeadlineAndExpiryRunsInDeadlineOrder)
{
    TypingFixture f;
    f.started("ann");
    f.h.clock.advance(2s);
    // Sent at 2 s with a deadline 20 s ahead, so bob is shown until 22 s, well past ann, who
    // started first.
    f.started("bob", {{"expiresAt", toStd(f.inSeconds(20s))}});
    f.h.clock.advance(5s);
    f.started("ann"); // 7 s in: now shown until 15 s
    f.h.clock.advance(7s);
    // At 14 s ann is past her first deadline of 8 s but not the renewed one of 15 s. Her repeated
    // start also left her place before bob unchanged.
    EXPECT_EQ(f.typists(), (QStringList{"ann", "bob"}));
    f.h.clock.advance(1s);
    EXPECT_EQ(f.typists(), QStringList{"bob"});
    // Reaches 22 s, bob's deadline. The four changes are two arrivals and two expiries; the
    // renewal is not one.
    f.h.clock.advance(7s);
    EXPECT_TRUE(f.typists().isEmpty());
    EXPECT_EQ(f.changes, 4);
}

TEST(TypingStore, OlderEventsThanTheShownOneAreDropped)
{
    TypingFixture f;
    const QString at = formatIso8601(f.h.clock.now());
    const QString before = formatIso8601(f.h.clock.now() - 1s);
    f.started("ann", Json::object(), {{"occurredAt", toStd(at)}});
    f.event("typing.stopped", "c1", "ann", Json::object(), {{"occurredAt", toStd(before)}});
    EXPECT_EQ(f.typists(), QStringList{"ann"});
    // A stop with the same time as the shown start is applied; only a strictly older one is
    // dropped.
    f.event("typing.stopped", "c1", "ann", Json::object(), {{"occurredAt", toStd(at)}});
    EXPECT_TRUE(f.typists().isEmpty());
}

TEST(TypingStore, TypingStartIsThrottledToOncePerThreeSecondsPerChat)
{
    TypingFixture f;
    f.h.rt().subscribeToChat("c2");
    f.h.confirm("c2");
    f.h.socket().clearSent();
    for (int tick = 0; tick < 100; ++tick) { // every 100 ms for 10 s
        f.store->typingIn("c1");
        f.h.clock.advance(100ms);
    }
    // The ticks run from 0 to 9.9 s, so starts go out at 0, 3, 6 and 9 s: four frames from a
    // hundred calls.
    EXPECT_EQ(f.typingFrames(), QStringList(4, SocketProtocol::typingStart("c1")));

    f.h.socket().clearSent();
    // Only 1 s has passed since the last start for "c1", yet "c2" announces at once because each
    // chat has its own throttle. The chat that was never confirmed sends nothing.
    f.store->typingIn("c2");
    f.store->typingIn("unconfirmed");
    EXPECT_EQ(f.typingFrames(), QStringList{SocketProtocol::typingStart("c2")});
}

TEST(TypingStore, TypingStopFollowsOnlyAnAnnouncedStart)
{
    TypingFixture f;
    f.store->stoppedTypingIn("c1");
    EXPECT_TRUE(f.typingFrames().isEmpty());
    f.store->typingIn("c1");
    f.store->stoppedTypingIn("c1");
    f.store->stoppedTypingIn("c1");
    f.store->typingIn("c1"); // the throttle was forgotten with the stop
    EXPECT_EQ(f.typingFrames(), (QStringList{SocketProtocol::typingStart("c1"),
                                             SocketProtocol::typingStop("c1"),
                                             SocketProtocol::typingStart("c1")}));

    // A start the connection refused is not remembered: no stop follows it.
    const QString huge(17'000, QLatin1Char('x'));
    f.h.rt().subscribeToChat(huge);
    // The chat is confirmed like the others, so the missing start comes from the length of its id
    // and not from a missing subscription.
    f.h.confirm(huge);
    f.h.socket().clearSent();
    f.store->typingIn(huge);
    f.store->stoppedTypingIn(huge);
    EXPECT_TRUE(f.typingFrames().isEmpty());
}

TEST(TypingStore, LeavingReadyClearsEveryTypistAtOnceAndForgetsAnnouncements)
{
    TypingFixture f;
    f.started("ann");
    // The store lists typists of "c2" although this test never subscribed to it; two chats are
    // needed to show that one notification covers them all.
    f.event("typing.started", "c2", "bob");
    f.store->typingIn("c1");
    // Taken after both arrivals, so the difference below counts only what the disconnect causes.
    const int before = f.changes;
    f.h.socket().closeFromServer(1011);
    EXPECT_EQ(f.h.status(), RealtimeStatus::Reconnecting);
    EXPECT_TRUE(f.typists("c1").isEmpty());
    EXPECT_TRUE(f.typists("c2").isEmpty());
    EXPECT_EQ(f.changes - before, 1);

    // Only this second separates the two starts, so a remembered throttle would still suppress the
    // second one. Ready and the confirmation must both come again before the new connection
    // carries typing frames.
    f.h.clock.advance(1s);
    f.h.serverSendsReady();
    f.h.confirm("c1");
    f.store->typingIn("c1"); // within 3 s of the last start, but after a reconnect
    EXPECT_EQ(f.typingFrames(), QStringList{SocketProtocol::typingStart("c1")});
    f.store->stoppedTypingIn("c1");
    EXPECT_EQ(f.typingFrames().size(), 2);
}

TEST(TypingStore, ClearNotifiesOnlyWhenSomeoneWasTyping)
{
    TypingFixture f;
    f.store->clear();
    EXPECT_EQ(f.changes, 0);
    f.started("ann");
    f.store->clear();
    EXPECT_TRUE(f.typists().isEmpty());
    // One change for the arrival and one for the clear that removed her.
    EXPECT_EQ(f.changes, 2);
    f.h.clock.advance(10s); // the sweep went with the typists
    EXPECT_EQ(f.changes, 2);
}

TEST(TypingStore, DisposedStoreIgnoresEventsAndStaysSilent)
{
    TypingFixture f;
    f.started("ann");
    f.store->dispose();
    f.started("bob");
    f.h.clock.advance(10s);
    // Disposing freezes the list instead of emptying it: bob is not added, and ann remains
    // although her 8 s deadline has passed, with only her arrival counted.
    EXPECT_EQ(f.typists(), QStringList{"ann"});
    EXPECT_EQ(f.changes, 1);
}

TEST(TypingSentence, WordsTheSubtitle)
{
    // Blank names, including one made only of U+FEFF, are left out before counting. Up to two
    // names are written in full; beyond that the first two are followed by the number of the rest,
    // so four entries with one blank give three names and "ещё 1". A name that is kept is not
    // trimmed, which explains the double space in the last case.
    const struct {
        QStringList names;
        // None when no usable name is left, so an empty list and a list of blanks give the same
        // result.
        std::optional<QString> sentence;
    } cases[] = {
        {{}, std::nullopt},
        {{" ", QString(QChar(0xFEFF))}, std::nullopt},
        {{"Аня"}, QStringLiteral("Аня печатает…")},
        {{"Аня", "Борис"}, QStringLiteral("Аня и Борис печатают…")},
        {{"Аня", "  ", "Борис", "Вера"}, QStringLiteral("Аня, Борис и ещё 1 печатают…")},
        {{"Аня", "Борис", "Вера", "Глеб", "Дина"}, QStringLiteral("Аня, Борис и ещё 3 печатают…")},
        {{" Аня "}, QStringLiteral(" Аня  печатает…")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.names.join('|').toStdString());
        EXPECT_EQ(typingSentence(c.names), c.sentence);
    }
}
