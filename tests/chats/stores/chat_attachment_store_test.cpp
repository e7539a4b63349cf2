// The chat attachment store against the scriptable chats client: the tabs' reads with their
// single flight, paging, failures, drops (by hand and from deleted messages), the lost chat,
// and the catalogue model over a tab.

#include "features/chats/data/chat_attachment_store.h"
#include "features/chats/presentation/chat_attachments_model.h"
#include "stores_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Exercises the attachment store of chat c1 through queued page answers and realtime events, and
// checks the rows, cursor, flags and error of its tabs. The media and files tabs are read apart
// through open, loadMore and retry, but a deleted message or the loss of the chat reaches both.
// What was dropped is remembered, so that a page read later cannot bring it back. Answers are used
// in the order they are queued, which is why a test queues one before the read that takes it. The
// last test follows one tab through the catalogue model.
constexpr auto kMedia = ChatAttachmentCategory::media;
constexpr auto kFiles = ChatAttachmentCategory::files;

// The result of tryFrom is dereferenced right away, so the JSON must stay one it accepts. The MIME
// type is a parameter because the model tells videos from images by it.
ChatAttachmentEntry entry(const QString &attachmentId, const QString &messageId,
                          const char *mimeType = "image/png")
{
    return *ChatAttachmentEntry::tryFrom(Json{{"attachmentId", toStd(attachmentId)},
                                              {"messageId", toStd(messageId)},
                                              {"fileName", toStd(attachmentId + ".bin")},
                                              {"mimeType", mimeType},
                                              {"byteSize", 1024},
                                              {"downloadUrl", "https://files.example.com/a"},
                                              {"messageCreatedAt", "2025-12-30T12:00:00Z"}});
}

// Entries "<id>" of message "m-<id>", unless given as "<id>@<message>".
ChatAttachmentPage page(const QStringList &ids, std::optional<QString> next = std::nullopt)
{
    ChatAttachmentPage result;
    for (const QString &item : ids) {
        // Naming a message lets several files share it, so one deletion can take out both "a1@m1"
        // and "a2@m1".
        const QStringList parts = item.split(u'@');
        result.items.push_back(entry(parts[0], parts.size() > 1 ? parts[1] : "m-" + parts[0]));
    }
    result.nextCursor = std::move(next);
    return result;
}

QStringList idsOf(const CatalogueTab &tab)
{
    QStringList ids;
    for (const ChatAttachmentEntry &e : tab.items)
        ids << e.attachmentId;
    return ids;
}

// The feed reports a deletion as an updated message with deletedAt set; the store does not act on
// a message.deleted event.
Json deletedMessage(const char *chatId, const char *messageId)
{
    return chatEvent("message.updated", chatId,
                     {{"message", {{"id", messageId}, {"deletedAt", "2026-01-01T00:00:00Z"}}}});
}

class AttachmentStoreTest : public StoresTest {
protected:
    void SetUp() override
    {
        store = std::make_unique<ChatAttachmentStore>(QStringLiteral("c1"), api,
                                                      [this] { ++accessLost; }, revalidator(),
                                                      *realtime, tokenGetter());
        QObject::connect(store.get(), &ChatAttachmentStore::changed, [this] { ++changes; });
    }
    void TearDown() override
    {
        if (store)
            store->dispose();
        drain();
    }

    std::unique_ptr<ChatAttachmentStore> store;
    int changes = 0;
};

} // namespace

TEST_F(AttachmentStoreTest, OpenReadsTheFirstPageOnceAndOnlyWhenNeeded)
{
    EXPECT_EQ(store->tab(kMedia), CatalogueTab());
    Completer<ChatAttachmentPage> held = api.onAttachments.hold();
    Pending<> first(store->open(kMedia));
    // The second open joins the read in flight: one answer finishes both calls, and the log shows
    // one request.
    Pending<> second(store->open(kMedia));
    EXPECT_TRUE(store->tab(kMedia).loading);
    EXPECT_TRUE(store->tab(kMedia).asked);
    held.complete(page({"a1", "a2"}));
    ASSERT_TRUE(first.waitDone());
    ASSERT_TRUE(second.waitDone());
    EXPECT_EQ(api.log.count("attachments"), 1);
    EXPECT_EQ(api.log.argsOf("attachments").at(0),
              (Json{{"category", "media"}, {"chatId", "c1"}, {"cursor", nullptr}, {"token", "s1"}}));
    EXPECT_EQ(idsOf(store->tab(kMedia)), (QStringList{"a1", "a2"}));
    EXPECT_FALSE(store->tab(kMedia).loading);
    EXPECT_FALSE(store->tab(kMedia).cursor);

    // Read once, even though empty and complete: nothing more.
    test::waitFor(store->open(kMedia));
    EXPECT_EQ(api.log.count("attachments"), 1);
    EXPECT_EQ(store->tab(kFiles), CatalogueTab()); // the other tab is its own
}

TEST_F(AttachmentStoreTest, PagingSkipsRepeatsAndStopsOnARepeatedCursor)
{
    api.onAttachments.succeed(page({"a1", "a2"}, QStringLiteral("a:2")))
        .succeed(page({"a2", "a3"}, QStringLiteral("a:4")))
        .succeed(page({"a4"}, QStringLiteral("a:2")));
    test::waitFor(store->open(kFiles));
    EXPECT_EQ(store->tab(kFiles).cursor, "a:2");

    test::waitFor(store->loadMore(kFiles));
    EXPECT_EQ(api.log.argsOf("attachments").at(1)["cursor"], "a:2");
    EXPECT_EQ(idsOf(store->tab(kFiles)), (QStringList{"a1", "a2", "a3"})); // a2 once, where first
    test::waitFor(store->loadMore(kFiles));
    EXPECT_EQ(idsOf(store->tab(kFiles)), (QStringList{"a1", "a2", "a3", "a4"}));
    EXPECT_FALSE(store->tab(kFiles).cursor); // "a:2" again: the catalogue ends there
    // Following a:2 again would circle through pages already read; with the cursor gone this call
    // sends nothing, and the count stays at 3.
    test::waitFor(store->loadMore(kFiles));
    EXPECT_EQ(api.log.count("attachments"), 3);
}

TEST_F(AttachmentStoreTest, LoadMoreWaitsForTheFirstPage)
{
    Completer<ChatAttachmentPage> held = api.onAttachments.hold();
    Pending<> opening(store->open(kMedia));
    // The call returns at once and is not kept for later: when the page brings a:1, no second
    // request follows.
    test::waitFor(store->loadMore(kMedia)); // no cursor yet and loading: nothing
    held.complete(page({"a1"}, QStringLiteral("a:1")));
    ASSERT_TRUE(opening.waitDone());
    EXPECT_EQ(api.log.count("attachments"), 1);
}

TEST_F(AttachmentStoreTest, FailuresAndRetry)
{
    // One row per kind of failure, with what the tab shows and which callbacks it sets off. An
    // empty error means the tab shows no text, as with an expired session, which asks for
    // revalidation instead.
    struct Case {
        const char *name;
        // A function, because a queued failure is used up by one read and each case needs it
        // twice: for the first page and for the next.
        std::function<void(FakeChatsApi &)> fail;
        std::optional<QString> error;
        int revalidations;
        int accessLost;
    };
    const Case cases[] = {
        {"no connection", [](FakeChatsApi &a) { a.onAttachments.fail(chatsFailure("Нет соединения")); },
         QStringLiteral("Нет соединения"), 0, 0},
        {"refused", [](FakeChatsApi &a) { a.onAttachments.fail(chatsFailure("Не удалось загрузить вложения", "forbidden")); },
         QStringLiteral("Не удалось загрузить вложения"), 0, 0},
        {"malformed", [](FakeChatsApi &a) { a.onAttachments.fail(chatsFailure("Сервер вернул неполный ответ")); },
         QStringLiteral("Сервер вернул неполный ответ"), 0, 0},
        {"session", [](FakeChatsApi &a) { a.onAttachments.fail(ChatsSessionInvalidException()); },
         std::nullopt, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the store with a fresh one, so each case starts with unopened tabs. The
        // counters and the log belong to the fixture and survive this, hence the resets that
        // follow.
        SetUp();
        revalidations = accessLost = 0;
        api.log.clear();
        // A first page fails: retry reads from the start.
        c.fail(api);
        test::waitFor(store->open(kMedia));
        drain();
        const CatalogueTab failed = store->tab(kMedia);
        EXPECT_EQ(failed.error, c.error);
        EXPECT_FALSE(failed.loading);
        EXPECT_TRUE(failed.asked);
        EXPECT_EQ(revalidations, c.revalidations);
        // open again only after a failure with a text; a session failure waits for retry.
        api.onAttachments.succeed(page({"a1"}, QStringLiteral("a:1")));
        test::waitFor(store->open(kMedia));
        // For an expired session the open above sent nothing and the good page is still queued;
        // retry takes it. Either way the log's second entry is a read from the start.
        if (!c.error)
            test::waitFor(store->retry(kMedia));
        EXPECT_EQ(api.log.argsOf("attachments").at(1)["cursor"], nullptr);
        EXPECT_EQ(idsOf(store->tab(kMedia)), QStringList{"a1"});

        // A next page fails: the items stay, retry reads at the cursor.
        c.fail(api);
        test::waitFor(store->loadMore(kMedia));
        EXPECT_EQ(store->tab(kMedia).error, c.error);
        EXPECT_FALSE(store->tab(kMedia).loadingMore);
        EXPECT_EQ(idsOf(store->tab(kMedia)), QStringList{"a1"});
        api.onAttachments.succeed(page({"a2"}));
        test::waitFor(store->retry(kMedia));
        // Entries 0 and 1 are the failed and the good first page, 2 is the failed next page, so 3
        // is the retry, which goes on at a:1.
        EXPECT_EQ(api.log.argsOf("attachments").at(3)["cursor"], "a:1");
        EXPECT_EQ(idsOf(store->tab(kMedia)), (QStringList{"a1", "a2"}));
        EXPECT_FALSE(store->tab(kMedia).error);
        EXPECT_EQ(accessLost, c.accessLost);
    }
}

TEST_F(AttachmentStoreTest, AChatThatIsGoneLosesTheStoreOnce)
{
    api.onAttachments.succeed(page({"a1"}, QStringLiteral("a:1")));
    test::waitFor(store->open(kMedia));
    // The code chat_not_found sets this failure apart: with "forbidden" the tab shows the text and
    // stays usable, while here the media rows go as well, although it was the files tab that met
    // the error.
    api.onAttachments.fail(chatsFailure("Не удалось загрузить вложения", "chat_not_found"));
    test::waitFor(store->open(kFiles));
    EXPECT_TRUE(store->isAccessLost());
    EXPECT_EQ(accessLost, 1);
    EXPECT_EQ(store->tab(kMedia), CatalogueTab());
    EXPECT_EQ(store->tab(kFiles), CatalogueTab());

    // A second loss changes nothing, so the owner is told once.
    store->lost();
    EXPECT_EQ(accessLost, 1);
    test::waitFor(store->open(kFiles));
    test::waitFor(store->retry(kMedia));
    EXPECT_EQ(api.log.count("attachments"), 2);
    const int notified = changes;
    deliver(*realtime, deletedMessage("c1", "m-a1"));
    EXPECT_EQ(changes, notified);
}

TEST_F(AttachmentStoreTest, DeletedMessagesAndDroppedFilesNeverComeBack)
{
    // m1 owns files in both tabs, a1 and a2 in one and f1 in the other, so a single event has to
    // clean both.
    api.onAttachments.succeed(page({"a1@m1", "a2@m1", "a3@m2"}, QStringLiteral("a:3")))
        .succeed(page({"f1@m1", "f2@m3"}));
    test::waitFor(store->open(kMedia));
    test::waitFor(store->open(kFiles));
    changes = 0;

    deliver(*realtime, deletedMessage("c1", "m1"));
    EXPECT_EQ(idsOf(store->tab(kMedia)), QStringList{"a3"});
    EXPECT_EQ(idsOf(store->tab(kFiles)), QStringList{"f2"});
    EXPECT_EQ(store->tab(kMedia).cursor, "a:3"); // the rest of the tab stays
    EXPECT_EQ(changes, 1);                        // once for both tabs

    // A page read while a file is dropped honours the drop.
    Completer<ChatAttachmentPage> held = api.onAttachments.hold();
    Pending<> more(store->loadMore(kMedia));
    // a5 is not listed yet, so the drop has to be remembered by id until the page arrives.
    store->drop(QStringLiteral("a5"));
    // Of the three, a2 belongs to the deleted m1 and a5 was just dropped, so a4 alone joins a3.
    held.complete(page({"a2@m1", "a4@m4", "a5@m5"}));
    ASSERT_TRUE(more.waitDone());
    EXPECT_EQ(idsOf(store->tab(kMedia)), (QStringList{"a3", "a4"}));

    store->drop(QStringLiteral("a3"));
    EXPECT_EQ(idsOf(store->tab(kMedia)), QStringList{"a4"});
    const int notified = changes;
    store->drop(QStringLiteral("nothing-here"));
    EXPECT_EQ(changes, notified);
}

TEST_F(AttachmentStoreTest, EventsThatDeleteNothing)
{
    api.onAttachments.succeed(page({"a1@m1"}));
    test::waitFor(store->open(kMedia));
    // Each event misses one condition for a deletion: no deletedAt, a null one, a numeric id, a
    // message that is no object, another chat, another event type.
    const Json events[] = {
        chatEvent("message.updated", "c1", {{"message", {{"id", "m1"}}}}),
        chatEvent("message.updated", "c1", {{"message", {{"id", "m1"}, {"deletedAt", nullptr}}}}),
        chatEvent("message.updated", "c1", {{"message", {{"id", 1}, {"deletedAt", "2026-01-01T00:00:00Z"}}}}),
        chatEvent("message.updated", "c1", {{"message", "m1"}}),
        deletedMessage("c2", "m1"),
        chatEvent("message.deleted", "c1", {{"message", {{"id", "m1"}, {"deletedAt", "2026-01-01T00:00:00Z"}}}}),
    };
    const int notified = changes;
    for (const Json &event : events)
        deliver(*realtime, event);
    EXPECT_EQ(idsOf(store->tab(kMedia)), QStringList{"a1"});
    EXPECT_EQ(changes, notified);
}

TEST_F(AttachmentStoreTest, ForgetDisposeAndNoSession)
{
    api.onAttachments.succeed(page({"a1"}));
    test::waitFor(store->open(kMedia));
    store->forget();
    EXPECT_EQ(store->tab(kMedia), CatalogueTab());

    session.reset();
    // A read refused for want of a token leaves the tab unasked, so the open after the session
    // returns still reads it.
    test::waitFor(store->open(kFiles));
    EXPECT_EQ(api.log.count("attachments"), 1);
    EXPECT_FALSE(store->tab(kFiles).asked);

    session = QStringLiteral("s1");
    Completer<ChatAttachmentPage> held = api.onAttachments.hold();
    Pending<> reading(store->open(kFiles));
    store->dispose();
    // Counted after closing: neither the late page nor a later deletion may announce a change.
    const int notified = changes;
    held.complete(page({"f1"}));
    ASSERT_TRUE(reading.waitDone());
    EXPECT_EQ(changes, notified);
    EXPECT_TRUE(store->tab(kFiles).items.empty());
    deliver(*realtime, deletedMessage("c1", "m-a1"));
    EXPECT_EQ(changes, notified);
}

TEST_F(AttachmentStoreTest, TheCatalogueModelFollowsItsTab)
{
    ChatAttachmentsModel media(*store, kMedia);
    ModelWatch watch(&media);
    int stateChanges = 0;
    QObject::connect(&media, &ChatAttachmentsModel::stateChanged, [&] { ++stateChanges; });

    ChatAttachmentPage first = page({"a1@m1", "a2@m2"}, QStringLiteral("a:2"));
    // The MIME type is all that differs from what page built, so VideoRole at row 1 must come from
    // it.
    first.items[1] = entry("a2", "m2", "video/mp4");
    api.onAttachments.succeed(first).succeed(page({"a3@m3"}));
    Pending<> opening(store->open(kMedia));
    EXPECT_TRUE(media.isLoading());
    ASSERT_TRUE(opening.waitDone());
    EXPECT_EQ(column(media, ChatAttachmentsModel::AttachmentIdRole), (QStringList{"a1", "a2"}));
    EXPECT_TRUE(media.data(media.index(1), ChatAttachmentsModel::VideoRole).toBool());
    EXPECT_TRUE(media.hasMore());
    EXPECT_GT(stateChanges, 0);

    test::waitFor(store->loadMore(kMedia));
    EXPECT_EQ(column(media, ChatAttachmentsModel::AttachmentIdRole), (QStringList{"a1", "a2", "a3"}));
    deliver(*realtime, deletedMessage("c1", "m2"));
    EXPECT_EQ(column(media, ChatAttachmentsModel::AttachmentIdRole), (QStringList{"a1", "a3"}));
    // Two rows from the first page and a3 make 3 insertions; deleting m2 takes out the middle row
    // as one removal, with no reset of the list.
    EXPECT_EQ(watch.inserted, 3);
    EXPECT_EQ(watch.removed, 1);
    EXPECT_EQ(watch.resets, 0);
    EXPECT_FALSE(media.hasMore());
}
