// A chat's timeline, and the message stores beside it, disposed and deleted while each kind of
// their requests is on its way, then the answer arrives: the awaiting coroutine must end without
// touching the store (the sanitizers of the test build catch any use of it).

#include "core/async/spawn.h"
#include "destroy_in_flight.h"
#include "features/messages/data/forward_store.h"
#include "features/messages/data/message_context_store.h"
#include "features/messages/data/message_search_store.h"
#include "timeline_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Fixture for closing a chat in the middle of a request. The history is long enough for an older
// page to remain after the first load, and own gives the cases that need the user's own message
// something to act on.
class TimelineDestroyed : public TimelineFixture {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        messages.addTexts(kChat, kOther, 60);
        own = messages.addText(kChat, kOwn, QStringLiteral("моё")).id;
        connectRealtime();
    }
    // Returns a condition to be polled, not a value: it is evaluated anew on each call and holds
    // once no HTTP request is in flight.
    std::function<bool()> settled()
    {
        return [this] { return http.inFlightCount() == 0; };
    }
    // The conversation view goes first, then the store, as the home screen closes a chat.
    void destroyStore()
    {
        tester.reset();
        model.reset();
        // dispose() runs while the object still exists, and reset() then deletes it, so a late
        // answer resumes its coroutine with no store behind it.
        store->dispose();
        store.reset();
    }
    Message held(const QString &id) const { return *store->messageById(id); }
    QString path(const QString &id, const char *rest = "") const
    {
        return QStringLiteral("/v1/chats/c1/messages/") + id + QString::fromLatin1(rest);
    }

    QString own;
};

// A free coroutine that takes its pointer by value: the QPointer is kept in the coroutine's frame,
// where a lambda's captures could be gone by the time it resumes.
QCoro::Task<> loadThenOlder(QPointer<MessageContextStore> store)
{
    co_await store->load();
    // The store may be deleted while load() is awaited. The QPointer is null then, and the second
    // request is not made.
    if (store)
        co_await store->loadOlder();
}

} // namespace

TEST_F(TimelineDestroyed, EachRequestEndsWithoutTouchingTheStore)
{
    // Preparation for cases that need messages or a position first. It completes the initial load,
    // so its history request is not mistaken for the one under test.
    const auto loaded = [&] {
        test::waitFor(store->load());
        settle();
    };
    // A case names the request, the path to hold, the action that starts it and, where needed, a
    // preparation. The actions reach the store through the fixture, so they work on whichever
    // store the loop has just made.
    const InFlightCase cases[] = {
        {"the newest page", kHistory, 0, [&] { spawn(store->load()); }},
        {"an older page", kHistory, 0, [&] { spawn(store->loadOlder()); }, loaded},
        {"a page around a message", kHistory, 0,
         [&] { spawn(store->loadAround(serverIdAt(2))); }, loaded},
        {"a recovery page", kSync, 0,
         [&] {
             // Skipping one position opens a gap that has to be recovered: at position 61, for
             // example, an event numbered 63 arrives and 62 is missing.
             sendLiveOnly(QStringLiteral("ahead"), *position() + 2,
                          QStringLiteral("something.new"), Json::object());
         },
         loaded},
        {"the pinned messages", "/v1/chats/c1/pinned-messages", 0,
         [&] { spawn(store->loadPins()); }, loaded},
        {"a read marker", "/v1/chats/c1/read", 0,
         [&] { spawn(store->markReadUpTo(*position())); }, loaded},
        {"the receipts of a message", path(own, "/receipts"), 0,
         [&] { spawn(store->receiptSummaryFor(own)); }, loaded},
        {"a link preview", "/v1/link-previews", 0,
         [&] { spawn(store->previewLink(QUrl(QStringLiteral("https://example.com/a")))); },
         loaded},
        {"a send", kHistory, 0,
         [&] { spawn(store->send(QStringLiteral("напрямую"), store->newClientId())); }, loaded},
        {"a forward", "/v1/chats/c1/messages/forward", 0,
         [&] { spawn(store->forward(held(serverIdAt(55)), ForwardMode::Anonymous)); }, loaded},
        {"an edit", path(own), 0,
         [&] { spawn(store->editMessage(held(own), {}, QStringLiteral("правка"))); }, loaded},
        {"a deletion", path(own), 0, [&] { spawn(store->deleteMessage(held(own))); }, loaded},
        // The deletion above reached the server: the reaction goes to a message that stays.
        {"a reaction", path(serverIdAt(55), "/reaction"), 0,
         [&] { spawn(store->react(serverIdAt(55), QStringLiteral("\U0001F44D"))); }, loaded},
        {"a pin", path(own, "/pin"), 0, [&] { spawn(store->pin(held(own))); }, loaded},
    };
    // The timeline is new for each case, but the server keeps its messages across all of them, so
    // an earlier case can change what a later one finds.
    for (const InFlightCase &c : cases) {
        SCOPED_TRACE(c.what);
        makeStore();
        destroyWhileHeld(server, c, [&] { destroyStore(); }, settled());
    }
}

TEST_F(TimelineDestroyed, TheMessageStoresBesideItEndEachRequestWithoutTouchingTheirStore)
{
    const auto session = [this] { return heldToken; };
    // Declared outside the cases because one lambda creates a store and another destroys it. A
    // case fills one of the three and leaves the others null.
    std::unique_ptr<MessageContextStore> context;
    std::unique_ptr<MessageSearchStore> search;
    std::unique_ptr<ForwardStore> forward;
    const InFlightCase cases[] = {
        {"the window around a message", kHistory, 0,
         [&] {
             context = std::make_unique<MessageContextStore>(api, kChat, session,
                                                             serverIdAt(30));
             spawn(context->load());
         }},
        {"an older page of that window", kHistory, 1,
         [&] {
             context = std::make_unique<MessageContextStore>(api, kChat, session,
                                                             serverIdAt(30));
             // Both load() and loadOlder() ask the history path, and the second request is the one
             // of interest here, hence 1 where the other cases have 0.
             spawn(loadThenOlder(context.get()));
         }},
        {"a search", "/v1/chats/c1/messages/search", 0,
         [&] {
             search = std::make_unique<MessageSearchStore>(
                 api, session, clock, MessageSearchQuery{QString(), kChat});
             search->ask(QStringLiteral("сообщение"));
             // The search waits on the fake clock after a question, so time has to move before its
             // request goes out.
             clock.advance(1s);
         }},
        {"a direct forward", "/v1/chats/c1/messages/forward", 0,
         [&] {
             // An id and a chat are enough to name the source to the server. No timeline lookup is
             // passed below, so the forward is a direct one even though it goes to the source's
             // own chat.
             Message source;
             source.id = serverIdAt(5);
             source.chatId = kChat;
             forward = std::make_unique<ForwardStore>(api, source, [] {}, session, kChat);
             forward->chooseDestination(kChat);
             spawn(forward->send());
         }},
    };
    for (const InFlightCase &c : cases) {
        SCOPED_TRACE(c.what);
        destroyWhileHeld(
            server, c,
            [&] {
                // The null checks are needed since a case creates just one store. Resetting all
                // three leaves the next case with a clean start.
                if (context)
                    context->dispose();
                if (search)
                    search->dispose();
                if (forward)
                    forward->dispose();
                context.reset();
                search.reset();
                forward.reset();
            },
            settled());
    }
}
