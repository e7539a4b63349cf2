// What acts on messages through the conversation view model, against the loopback server: the
// actionable rule that gates the menu and the hover bar, the menu's rows and strip, copying
// (text, snippet, picture, file, a file still scanned) through a recording clipboard, the failed
// mark's sheet (an album's retried through the account's outbox), and the receipt sheet on the
// fake clock.

#include "conversation_fixture.h"
#include "core/async/spawn.h"
#include "features/attachments/data/attachment_clipboard.h"
#include "features/attachments/data/attachment_file_exceptions.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/conversation/presentation/actions/failure_sheet.h"
#include "features/conversation/presentation/actions/receipt_sheet_model.h"
#include "features/conversation/presentation/composer/conversation_composer.h"
#include "features/conversation/presentation/threads/thread_title.h"
#include "features/messages/data/message_outbox_runtime.h"
#include "features/outbox/data/durable_outbox_store.h"
#include "message_samples.h"
#include "recording_text_clipboard.h"
#include "temp_dir.h"

namespace quillora::test {
namespace {

// Records what reached the clipboard as a file or a picture, or refuses when told to.
class RecordingAttachmentClipboard final : public AttachmentClipboard {
public:
    // One accepted write, kept whole so that a test can compare the bytes as well as the name.
    struct Write {
        QByteArray bytes;
        QString fileName;
        QString mimeType;
    };
    QCoro::Task<> write(QByteArray bytes, QString fileName, QString mimeType) override
    {
        // The check comes before the append, so a refused write leaves no record. The exception is
        // thrown inside a coroutine and reaches the caller when it awaits the task.
        if (refuse)
            throw AttachmentClipboardException(QStringLiteral("Система не разрешила скопировать файл"));
        writes.append({bytes, fileName, mimeType});
        co_return;
    }
    bool refuse = false;
    QList<Write> writes;
};

// Builds the content of an attachment message. The file name doubles as the fallback text, and
// byteSize is 4 to match the four bytes that the fixture's file route returns. The scan state is
// separate from "status", which stays "ready", so a test can have an uploaded file that is still
// being scanned.
Json fileContent(const char *type, const char *id, const char *name, const char *mime,
                 const char *scan, const char *caption = nullptr)
{
    Json data{{"attachmentId", id}, {"fileName", name}, {"mimeType", mime}, {"byteSize", 4},
              {"url", std::string("/v1/files/") + id}, {"status", "ready"}, {"scanStatus", scan},
              {"previewStatus", "ready"}};
    // The key is left out altogether when there is no caption, so a message without a caption
    // differs from one with an empty caption.
    if (caption)
        data["caption"] = {{"text", caption}};
    return Json{{"type", type}, {"version", 1}, {"data", data}, {"fallback", name}};
}

// Lists the rows in menu order. An empty result means that these callbacks give the menu nothing
// to show, which is how the tests check that a message has no menu.
QStringList labelsOf(const MessageMenuCallbacks &callbacks)
{
    QStringList labels;
    for (const MessageMenuAction &row : messageMenuActions(callbacks))
        labels << row.label;
    return labels;
}

// Holds what a conversation view model needs beyond the base fixture. Member order matters: the
// paths are built from the temporary root and the saver from the paths, while the scope, declared
// after the saver and the file clipboard it is given, is destroyed before them.
struct MessageActions : ConversationFixture {
    TempDir root;
    AppPaths paths = AppPaths::underRoot(root.path());
    std::unique_ptr<AttachmentSaver> saver = createAttachmentSaver(paths, h.clock);
    RecordingAttachmentClipboard fileClipboard;
    std::unique_ptr<AttachmentsScope> scope;
    RecordingTextClipboard clipboard;

    // Runs before a test signs in, so the names and the file route are in place by the time the
    // app first talks to the server.
    MessageActions()
    {
        h.messagesState.displayNames.insert(QStringLiteral("u2"), QStringLiteral("Борис"));
        h.messagesState.displayNames.insert(QStringLiteral("u3"), QStringLiteral("Вера"));
        h.server.on("GET", "/v1/files/:id", [](const FakeRequest &request) {
            // The id "gone" stands for a file the server no longer has; any other id gets the same
            // four bytes, whatever type the message claims.
            if (request.param(QStringLiteral("id")) == QLatin1String("gone"))
                return FakeResponse::error(404, QStringLiteral("attachment_not_found"));
            return FakeResponse::text(QByteArray("\x89PNG", 4), 200, "image/png");
        });
    }

    // Opens the chat and builds a view model over its pane. Each call replaces the one attachments
    // scope, so a test that opens a second chat must dispose the first view model before calling
    // this again.
    std::unique_ptr<ConversationViewModel> conversationOf(const QString &chatId)
    {
        OpenChatViewModel &p = open(chatId);
        scope = std::make_unique<AttachmentsScope>(h.app->attachments(), *saver, fileClipboard,
                                                   [this] { return h.app->sessionToken(); });
        // Starts from the inputs the pane would use itself and swaps only the clipboard and the
        // attachments, so the rest of the conversation is wired as usual.
        ConversationInputs in = p.conversationInputs();
        in.clipboard = &clipboard;
        in.attachments = scope.get();
        return std::make_unique<ConversationViewModel>(std::move(in));
    }
    // Looks the timeline up on each call, so after another chat is opened this is the new chat's
    // store.
    TimelineStore &store() { return *pane->timeline(); }
    static QString createPath() { return QStringLiteral("/v1/chats/g3/messages"); }
    // The copy of one item of an album that is about to be sent, as the composer shows it.
    QString beginAlbumItem(const QString &attachmentId, const QString &album)
    {
        // Only puts the item into the timeline and returns its shown id; nothing is handed to the
        // outbox yet. The retry test uses this alone to get items that never left the composer.
        return store().beginAttachmentSend(pictureOf(attachmentId), {}, {}, album, false,
                                           attachmentId);
    }
    // One item of an album handed to the outbox.
    QString sendAlbumItem(const QString &attachmentId, const QString &album)
    {
        const QString shown = beginAlbumItem(attachmentId, album);
        // The shown id is passed as the client id, which ties the send to the bubble already in
        // the timeline instead of adding another. The send is spawned, not awaited, so a caller
        // has to wait for the delivery state it expects.
        spawn(store().sendAttachment({.attachment = pictureOf(attachmentId),
                                      .groupId = album,
                                      .clientId = shown,
                                      .legacyClientId = attachmentId}),
              "album item");
        return shown;
    }
    static Attachment pictureOf(const QString &attachmentId)
    {
        Attachment attachment;
        attachment.id = attachmentId;
        attachment.fileName = attachmentId + QStringLiteral(".png");
        attachment.mimeType = QStringLiteral("image/png");
        return attachment;
    }
    // A message that is not in the timeline counts as a mismatch, so waiting on this also waits
    // for the messages to appear. An empty list gives true.
    bool allIn(const QStringList &ids, MessageDelivery delivery)
    {
        for (const QString &id : ids) {
            const Message *m = store().messageById(id);
            if (!m || m->delivery != delivery)
                return false;
        }
        return true;
    }
    // The album's one mark under the row of `id`.
    bool markFailed(ConversationViewModel &vm, const QString &id)
    {
        TimelineRowsModel &rows = *vm.rows();
        // The lookup goes from message id to row and then into nested maps; a missing "meta" or
        // "markFailed" reads as false, so a true result is the stronger evidence.
        const QVariantMap bubble =
            rows.data(rows.index(rows.rowOfMessage(id)), TimelineRowsModel::BubbleRole).toMap();
        return bubble.value(QStringLiteral("meta")).toMap().value(QStringLiteral("markFailed")).toBool();
    }
    // The server's messages in g3 that carry the attachment `attachmentId`.
    QList<const FakeMessage *> serverCopiesOf(const QString &attachmentId)
    {
        // The pointers lead into the server's own message list and hold only until that list
        // changes, so use the result at once.
        QList<const FakeMessage *> found;
        for (const FakeMessage &m : h.messagesState.chat(g3())->messages) {
            const Json *data = findMember(m.content, "data");
            const Json *attachment = data ? findMember(*data, "attachmentId") : nullptr;
            // Text messages have no attachmentId and are passed over. The type is checked first
            // because reading a non-string value as a string throws.
            if (attachment && attachment->is_string()
                && QString::fromStdString(attachment->get<std::string>()) == attachmentId)
                found << &m;
        }
        return found;
    }
    // The outbox keeps these failed operations as ones that may be retried, and says so.
    void letTheOutboxRetry(const QStringList &ids)
    {
        // A 422 leaves an operation in the state permanent_failure and not retryable. This sets
        // just the retryable flag on those rows, matched by the shown ids the items were sent
        // under; the state itself stays as it is.
        auto database = h.openedCache();
        test::waitFor(database->database()->run([ids](SqliteConnection &c) {
            for (const QString &id : ids)
                c.execute(QStringLiteral("UPDATE durable_outbox_operations SET "
                                         "last_failure_retryable = 1 WHERE resource_id = ? "
                                         "AND state = 'permanent_failure'"),
                          {SqlValue(id)});
            return 0;
        }));
        // The update went straight to the database, so the runtime has not noticed it. Emitting
        // its signal by hand with the unfinished operations read back from the store is what lets
        // the timeline learn that a retry is now allowed.
        MessageOutboxRuntime *runtime = h.app->outboxRuntime();
        emit runtime->changes(
            {test::waitFor(runtime->store().listUnfinished(runtime->partition())), {}});
    }
    // Reads the flag as the row model exposes it, so a test can compare it with the view model's
    // own answer.
    bool actionableRow(ConversationViewModel &vm, const QString &id)
    {
        TimelineRowsModel &rows = *vm.rows();
        return rows.data(rows.index(rows.rowOfMessage(id)), TimelineRowsModel::ActionableRole)
            .toBool();
    }
};

// Brings six messages into six different states at the same time and checks that only the stored
// one can be acted on.
TEST_F(MessageActions, OnlyAStoredMessageHasItsBarMenuAndReactions)
{
    h.messagesState.addText(g3(), h.ann, QStringLiteral("Готово"), QStringLiteral("m-stored"));
    h.messagesState.addText(g3(), h.ann, QStringLiteral("Удалю"), QStringLiteral("m-deleting"));
    // Two forms of deletion are covered: here the content is replaced by a tombstone, while the
    // next message keeps its text and only gets a deletion time.
    h.messagesState.addText(g3(), QStringLiteral("u2"), QStringLiteral("был текст"),
                            QStringLiteral("m-tomb"))
        .content = samples::tombstone();
    h.messagesState.addText(g3(), QStringLiteral("u2"), QStringLiteral("стёрто"),
                            QStringLiteral("m-deleted"))
        .deletedAt = h.clock.now();
    signInLive();
    makeHome();
    auto vm = conversationOf(g3());
    const QString create = QStringLiteral("/v1/chats/g3/messages");
    // The failure is armed for one request, so the message meant to fail must be sent and seen as
    // failed before the next one goes out; otherwise the pending message could use up the refusal.
    h.server.failNext(create, 422, QStringLiteral("message_rejected"));
    const QString failed = store().newClientId();
    spawn(store().send(QStringLiteral("Не ушло"), failed), "send");
    ASSERT_TRUE(runUntil([&] {
        const Message *m = store().messageById(failed);
        return m && m->delivery == MessageDelivery::Failed;
    }));
    // From here on creates get no answer, which keeps the next message pending for the whole table
    // below.
    h.server.hold(create);
    const QString pending = store().newClientId();
    spawn(store().send(QStringLiteral("В пути"), pending), "send");
    ASSERT_TRUE(runUntil([&] { return store().messageById(pending) != nullptr; }));
    h.server.hold(QStringLiteral("/v1/chats/g3/messages/m-deleting"));
    // The deletion asks for confirmation, so the answer is scripted before the call. The request
    // itself is held, which leaves the message in the state of being deleted.
    overlays.scriptConfirm(true);
    vm->composer()->deleteMessage(QStringLiteral("m-deleting"));
    ASSERT_TRUE(runUntil([&] {
        const Message *m = store().messageById(QStringLiteral("m-deleting"));
        return m && store().isDeleting(*m);
    }));
    // Lets queued updates run, so that the rows are compared with the store's current state.
    drainEventLoop();

    struct Case {
        const char *name;
        QString id;
        bool actionable;
    };
    const std::vector<Case> cases = {
        {"stored", QStringLiteral("m-stored"), true},
        {"pending", pending, false},
        {"failed", failed, false},
        {"deleted", QStringLiteral("m-deleted"), false},
        {"tombstone", QStringLiteral("m-tomb"), false},
        {"being deleted", QStringLiteral("m-deleting"), false},
    };
    // The same rule is read in five places: the view model, the row's role, the menu's rows, the
    // strip and the actual opening. They must agree, or a user could see a hover bar whose menu
    // does not open.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vm->hasMenu(c.id), c.actionable);
        EXPECT_EQ(actionableRow(*vm, c.id), c.actionable);
        EXPECT_EQ(labelsOf(vm->menuCallbacksFor(c.id)).isEmpty(), !c.actionable);
        EXPECT_EQ(messageMenuShowsStrip(vm->menuOptionsFor(c.id)), c.actionable);
        // Counted before the call because the overlays keep every menu opened so far: only the
        // stored case may add one, the other five add none.
        const int menus = int(overlays.actionMenus().size());
        vm->openMessageMenu(c.id, 10, 10);
        drainEventLoop();
        EXPECT_EQ(int(overlays.actionMenus().size()), menus + (c.actionable ? 1 : 0));
    }

    // The failed one still opens its sheet; "Убрать" runs once it has closed.
    overlays.scriptModal(QVariant(QStringLiteral("discard")));
    // The failed message has no menu, so this sheet is the way to remove it; the scripted answer
    // takes it out of the timeline.
    vm->showFailure(failed);
    ASSERT_TRUE(runUntil([&] { return store().messageById(failed) == nullptr; }));
    ASSERT_EQ(overlays.modals().size(), 1);
    EXPECT_EQ(overlays.modals()[0].source, FailureSheet::source());
    // The server refused the message with a 422, so the sheet offers no retry.
    EXPECT_EQ(overlays.modals()[0].properties.value(QStringLiteral("retry")).toBool(), false);
    // A stored message has no sheet.
    vm->showFailure(QStringLiteral("m-stored"));
    drainEventLoop();
    EXPECT_EQ(overlays.modals().size(), 1);
    // Lets the held create and delete finish before the view model is disposed.
    h.server.release();
    vm->dispose();
}

// Covers the two states in which an album item is not stored: refused, where the sheet acts on the
// whole batch, and still pending, where the item's menu must stay shut.
TEST_F(MessageActions, AnAlbumsMarkStandsForItsFailedItemsAndAPendingItemHasNoMenu)
{
    h.messagesState.addAttachment(QStringLiteral("a1"), QStringLiteral("one.png"),
                                  QStringLiteral("image/png"));
    h.messagesState.addAttachment(QStringLiteral("a2"), QStringLiteral("two.png"),
                                  QStringLiteral("image/png"));
    h.messagesState.addAttachment(QStringLiteral("a3"), QStringLiteral("three.png"),
                                  QStringLiteral("image/png"));
    signInLive();
    makeHome();
    auto vm = conversationOf(g3());
    const QString create = createPath();
    // Both items of a batch refused: the album's one mark opens the sheet for both, and "Убрать"
    // removes each once the sheet has closed.
    h.server.failNext(create, 422, QStringLiteral("message_rejected"), 2);
    // The refusal above is armed for two requests, one for each item; with one, the second item
    // would be stored and the batch would be only partly failed.
    const QString first = sendAlbumItem(QStringLiteral("a1"), QStringLiteral("album-failed"));
    const QString second = sendAlbumItem(QStringLiteral("a2"), QStringLiteral("album-failed"));
    // The items are sent independently, so the wait covers both before the mark is used.
    ASSERT_TRUE(runUntil([&] {
        const Message *a = store().messageById(first);
        const Message *b = store().messageById(second);
        return a && b && a->delivery == MessageDelivery::Failed
            && b->delivery == MessageDelivery::Failed;
    }));
    drainEventLoop();
    EXPECT_FALSE(vm->hasMenu(first));
    overlays.scriptModal(QVariant(QStringLiteral("discard")));
    // Only the first item is named, yet both have to go, since the mark belongs to the album.
    vm->showFailure(first);
    ASSERT_TRUE(runUntil([&] {
        return store().messageById(first) == nullptr && store().messageById(second) == nullptr;
    }));
    // One sheet for two failed items, not one for each.
    ASSERT_EQ(overlays.modals().size(), 1);
    EXPECT_EQ(overlays.modals()[0].source, FailureSheet::source());

    // An item still on its way has no menu: neither the rows nor the strip.
    h.server.hold(create);
    // Creates are held before this send, so the item is in the timeline but cannot become stored
    // while its menu is checked.
    const QString pending = sendAlbumItem(QStringLiteral("a3"), QStringLiteral("album-pending"));
    ASSERT_TRUE(runUntil([&] { return store().messageById(pending) != nullptr; }));
    drainEventLoop();
    EXPECT_TRUE(labelsOf(vm->albumItemCallbacksFor(pending)).isEmpty());
    const int menus = int(overlays.actionMenus().size());
    vm->openAlbumItemMenu(pending, 10, 10, false, 0, 0, 100, 100);
    drainEventLoop();
    // Checking the count as well as the labels shows that no menu was opened at all, not even one
    // with only a strip.
    EXPECT_EQ(int(overlays.actionMenus().size()), menus);
    h.server.release();
    vm->dispose();
}

// "Повторить" under an album's failed mark sends each failed item again through the account's
// outbox: one the outbox holds as failed but retryable under its own operation, one that never
// reached the outbox (its file was not handed over) as a new operation under its shown id. The
// server gets each item once, in its album, and the mark clears.
TEST_F(MessageActions, AFailedAlbumRetriedFromItsMarkGoesOutOnceAndItsMarkClears)
{
    // Two files for each case, with ids of their own, so the copies on the server can be counted
    // by attachment and one case cannot affect the other.
    for (const char *id : {"r1", "r2", "r3", "r4"})
        h.messagesState.addAttachment(QString::fromLatin1(id), QStringLiteral("%1.png").arg(id),
                                      QStringLiteral("image/png"));
    signInLive();
    makeHome();
    auto vm = conversationOf(g3());
    // The retry is meant to go through the outbox, and the helper that edits it uses this runtime,
    // so the test stops here if there is none.
    ASSERT_TRUE(h.app->outboxRuntime());
    // inTheOutbox decides how the failure is made: by a server refusal of a handed-over item, or
    // by marking an item failed that was only shown.
    struct Case {
        const char *name;
        QString album;
        QStringList files;
        bool inTheOutbox;
    };
    const std::vector<Case> cases = {
        {"held by the outbox", QStringLiteral("album-held"),
         {QStringLiteral("r1"), QStringLiteral("r2")}, true},
        {"never handed to the outbox", QStringLiteral("album-lost"),
         {QStringLiteral("r3"), QStringLiteral("r4")}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList items;
        if (c.inTheOutbox) {
            // The first way to fail: both items reach the outbox and are refused, then the outbox
            // is told that a retry is allowed. Without that last step the retry check below would
            // never pass.
            h.server.failNext(createPath(), 422, QStringLiteral("message_rejected"), 2);
            for (const QString &file : c.files)
                items << sendAlbumItem(file, c.album);
            ASSERT_TRUE(runUntil([&] { return allIn(items, MessageDelivery::Failed); }));
            letTheOutboxRetry(items);
        } else {
            // The second way to fail: the items are only shown and then marked as failed, so there
            // is no request and no operation to reuse.
            for (const QString &file : c.files)
                items << beginAlbumItem(file, c.album);
            for (const QString &item : items)
                store().markSendFailed(item);
        }
        // The order of the conditions matters: allIn proves that both messages exist before
        // canRetry dereferences them.
        ASSERT_TRUE(runUntil([&] {
            return allIn(items, MessageDelivery::Failed)
                && store().canRetry(*store().messageById(items[0]))
                && store().canRetry(*store().messageById(items[1]));
        }));
        drainEventLoop();
        EXPECT_TRUE(markFailed(*vm, items.first()));
        // Taken after the failures, so the two refused requests of the first case are not counted
        // and the later difference comes from the retry alone.
        const int creates = h.server.requestCount(createPath(), "POST");

        // The mark stands for the whole batch, whichever of its items it is asked for.
        overlays.scriptModal(QVariant(QStringLiteral("retry")));
        // Asks through the last item, while the mark itself is read through the first.
        vm->showFailure(items.last());
        ASSERT_TRUE(runUntil([&] { return allIn(items, MessageDelivery::Stored); }));
        // Unlike after a plain 422, the sheet offers a retry here, in both cases.
        EXPECT_TRUE(overlays.modals().last().properties.value(QStringLiteral("retry")).toBool());
        drainEventLoop();
        // Read only after the queued updates have run, since the mark is part of the row and not
        // of the store.
        EXPECT_FALSE(markFailed(*vm, items.first()));
        // Two items mean exactly two new requests: with 2 creates before, the total must be 4.
        // More would mean that an item was sent twice.
        EXPECT_EQ(h.server.requestCount(createPath(), "POST"), creates + 2);
        for (const QString &file : c.files) {
            const QList<const FakeMessage *> copies = serverCopiesOf(file);
            // The refused attempts left nothing on the server, so one copy means that the retry
            // delivered the item once.
            ASSERT_EQ(copies.size(), 1) << file.toStdString();
            // A missing groupId reads as an empty string and fails the comparison, which catches
            // an item retried outside its album.
            EXPECT_EQ(QString::fromStdString(copies[0]->content["data"].value("groupId", "")),
                      c.album);
        }
        // A second "Повторить" finds nothing failed and sends nothing more.
        vm->showFailure(items.first());
        drainEventLoop();
        // The total is unchanged, so the items already stored were not sent again.
        EXPECT_EQ(h.server.requestCount(createPath(), "POST"), creates + 2);
    }
    vm->dispose();
}

// Compares an own message in a group with someone else's in a direct chat, and checks two rows
// that depend on what the conversation is doing at the moment.
TEST_F(MessageActions, TheMenuOffersWhatTheMessageAndTheChatAllow)
{
    h.messagesState.addText(g3(), h.ann, QStringLiteral("Своё"), QStringLiteral("m-own"));
    h.messagesState.addText(d1(), QStringLiteral("u2"), QStringLiteral("Чужое"),
                            QStringLiteral("m-his"));
    signInLive();
    makeHome();
    auto group = conversationOf(g3());
    const QStringList own = labelsOf(group->menuCallbacksFor(QStringLiteral("m-own")));
    // Each label is looked up on its own, so an extra row would not fail the test; the joined list
    // is printed to show what was there instead.
    for (const char *label : {"Ответить", "Скопировать", "Переслать", "Выбрать", "Изменить",
                              "Кто прочитал", "Удалить"})
        EXPECT_TRUE(own.contains(QString::fromUtf8(label))) << label << own.join(", ").toStdString();
    // While selecting, no "Выбрать"; while it is in the editor, no "Изменить".
    group->startSelection(QStringLiteral("m-own"));
    // The callbacks are asked for again after each change of state, because a set obtained earlier
    // describes the earlier state.
    EXPECT_FALSE(labelsOf(group->menuCallbacksFor(QStringLiteral("m-own"))).contains(QStringLiteral("Выбрать")));
    // Selection is left before editing starts, so that each missing row has one cause.
    group->exitSelection();
    group->composer()->startEdit(QStringLiteral("m-own"));
    EXPECT_FALSE(labelsOf(group->menuCallbacksFor(QStringLiteral("m-own"))).contains(QStringLiteral("Изменить")));
    group->composer()->cancelEdit();
    // Must come before the next conversation is opened, which replaces the attachments scope this
    // one was given.
    group->dispose();

    auto direct = conversationOf(d1());
    const QStringList his = labelsOf(direct->menuCallbacksFor(QStringLiteral("m-his")));
    // The absent rows are checked together with one that must be present, since an empty menu
    // would satisfy the first two checks by itself.
    EXPECT_FALSE(his.contains(QStringLiteral("Изменить")));
    EXPECT_FALSE(his.contains(QStringLiteral("Кто прочитал")));
    EXPECT_TRUE(his.contains(QStringLiteral("Ответить")));
    direct->dispose();
}

// Follows a thread from the proposed title to the request body and the selected chat, for a
// dismissed sheet, a typed title and an empty one.
TEST_F(MessageActions, AGroupMessageStartsAThreadUnderTheTitleAskedForAndTheThreadOpens)
{
    // The text is awkward on purpose: it starts with an empty line and has runs of spaces. The
    // expected proposal is its first line with words, trimmed and with single spaces: "Релиз в
    // пятницу".
    h.messagesState.addText(g3(), QStringLiteral("u2"),
                            QStringLiteral("\n  Релиз   в пятницу \nподробности ниже"),
                            QStringLiteral("m-plain"));
    h.messagesState.addText(g3(), QStringLiteral("u2"), QString(), QStringLiteral("m-file")).content =
        fileContent("file", "f-plan", "План.pdf", "application/pdf", "clean");
    signInLive();
    makeHome();
    auto vm = conversationOf(g3());
    ConversationComposer &composer = *vm->composer();
    const QString threads = QStringLiteral("/v1/chats/g3/threads");
    // An absent answer and an empty one are different cases: the first dismisses the sheet and
    // starts nothing, the second starts a thread without a title.
    struct Case {
        const char *name;
        const char *messageId;
        const char *proposed;             // the title the sheet opens with
        std::optional<const char *> answer; // none: the sheet is dismissed
        std::optional<const char *> sent;   // the title the server gets; none: no "title" key
    };
    const Case cases[] = {
        {"dismissed: nothing is started", "m-plain", "Релиз в пятницу", std::nullopt, std::nullopt},
        {"a plain text proposes its first line", "m-plain", "Релиз в пятницу", "  Планы  ", "Планы"},
        {"a file proposes nothing; an empty title is no title", "m-file", "", "", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The server's log and the list of sheets grow through the whole loop, so each case
        // compares with the counts at its start.
        const auto posts = h.server.requestsTo(threads, "POST").size();
        const auto modals = overlays.modals().size();
        if (c.answer)
            overlays.scriptModal(QVariant(QString::fromUtf8(*c.answer)));
        else
            overlays.scriptModal(std::nullopt);
        // Waits for the whole start, from the sheet to the server's reply, so everything below can
        // be checked without polling.
        test::waitFor(composer.threadNow(QString::fromLatin1(c.messageId)));
        ASSERT_EQ(overlays.modals().size(), modals + 1);
        const ModalRequest &sheet = overlays.modals().last();
        EXPECT_EQ(sheet.source, threadTitleSheetSource());
        EXPECT_EQ(sheet.properties.value(QStringLiteral("heading")), QStringLiteral("Новая ветка"));
        EXPECT_EQ(sheet.properties.value(QStringLiteral("initial")), QString::fromUtf8(c.proposed));
        EXPECT_TRUE(sheet.inPane) << "the wide layout's conversation lies in the detail pane";
        if (!c.answer) {
            // A dismissed sheet must leave no trace: no request, and the group still selected.
            EXPECT_EQ(h.server.requestsTo(threads, "POST").size(), posts);
            EXPECT_EQ(home->selectedChatId(), g3());
            continue;
        }
        const auto sent = h.server.requestsTo(threads, "POST");
        ASSERT_EQ(sent.size(), posts + 1);
        const Json body = sent.constLast().jsonBody();
        EXPECT_EQ(body.value("rootMessageId", ""), c.messageId);
        // "  Планы  " arrives as "Планы", so the ends are trimmed. For the empty answer the key
        // must be absent, not present with an empty value.
        if (c.sent)
            EXPECT_EQ(body.value("title", ""), *c.sent);
        else
            EXPECT_FALSE(body.contains("title"));
        // The new thread is the chat shown now.
        ASSERT_TRUE(home->selectedRow());
        EXPECT_EQ(home->selectedRow()->kind, ChatKind::thread);
        // A thread started without a title has an empty one in its row.
        EXPECT_EQ(home->selectedRow()->title, QString::fromUtf8(c.sent.value_or("")));
        // Starting a thread moved the selection to it, so the group is selected again for the next
        // case.
        home->selectChat(g3());
    }

    // While a start waits for its sheet, another message starts nothing.
    overlays.holdAnswers(true);
    composer.thread(QStringLiteral("m-plain"));
    drainEventLoop();
    composer.thread(QStringLiteral("m-file"));
    drainEventLoop();
    // One open sheet means that the second request was dropped and not merely queued on top.
    EXPECT_EQ(overlays.openCount(), 1);
    // The waiting sheet is dismissed, so the first start ends without a thread before the view
    // model is disposed.
    overlays.answerModal(std::nullopt);
    drainEventLoop();
    vm->dispose();
}

// Goes from the opened menu through the strip's pick to the reaction stored on the server.
TEST_F(MessageActions, AnEmojiFromTheMenuReactsOnTheServer)
{
    h.messagesState.addText(g3(), QStringLiteral("u2"), QStringLiteral("Релиз в пятницу"),
                            QStringLiteral("m-news"));
    signInLive();
    makeHome();
    auto vm = conversationOf(g3());
    vm->openMessageMenu(QStringLiteral("m-news"), 320, 240);
    ASSERT_TRUE(runUntil([&] { return overlays.actionMenus().size() == 1; }));
    const FakeOverlays::ActionMenu &menu = overlays.actionMenus()[0];
    // The point given to openMessageMenu has to arrive unchanged, since the menu is placed by it.
    EXPECT_EQ(menu.position, QPointF(320, 240));
    ASSERT_FALSE(menu.leadingItems.isEmpty());
    // The reaction strip is the menu's first leading item. The test takes the emoji from its list
    // and does not name one, so a change of the offered set does not break it.
    const QStringList choices =
        menu.leadingItems[0].properties.value(QStringLiteral("choices")).toStringList();
    ASSERT_FALSE(choices.isEmpty());
    // Calls the strip's handler directly, as a click on the emoji would.
    menu.leadingItems[0].onPicked(choices.first());
    ASSERT_TRUE(runUntil([&] {
        const FakeMessage *m = h.messagesState.message(g3(), QStringLiteral("m-news"));
        // A reaction is stored together with the user who made it, so this also proves that it was
        // made by the signed-in user.
        return m && m->reactions.contains({h.ann, choices.first()});
    }));
    vm->dispose();
}

// The file wins once it is ready, even when it has a caption; while the scan is pending the
// caption is copied instead, and with neither there is no copy action.
TEST_F(MessageActions, ACopyTakesTheFileWhenReadyElseTheText)
{
    // Adds a message with empty text and then replaces its content, so any kind of message can be
    // made through the one helper.
    const auto add = [&](const char *id, Json content) {
        h.messagesState.addText(g3(), QStringLiteral("u2"), QString(), QString::fromLatin1(id))
            .content = std::move(content);
    };
    add("c-text", Json{{"type", "text"}, {"version", 1}, {"data", {{"text", "Вот текст"}}}});
    add("c-snippet", samples::snippet("main.cpp", "cpp", "int main() {}"));
    add("c-picture", fileContent("image", "a1", "photo.png", "image/png", "ready"));
    add("c-file", fileContent("file", "a2", "report.pdf", "application/pdf", "ready", "Отчёт"));
    add("c-scanned", fileContent("file", "a3", "plan.pdf", "application/pdf", "pending", "План"));
    add("c-bare", fileContent("file", "a4", "data.bin", "application/pdf", "pending"));
    // Its metadata looks ready, so copying is offered, but its id is the one for which the file
    // route answers 404. It is left out of the table and used for the download failure at the end.
    add("c-gone", fileContent("file", "gone", "old.pdf", "application/pdf", "ready"));
    signInLive();
    makeHome();
    auto vm = conversationOf(g3());
    // At most one of the two fields is set. With neither, as for c-bare, the callback itself must
    // be missing.
    struct Case {
        const char *id;
        std::optional<QString> text;
        std::optional<QString> file;
    };
    const std::vector<Case> cases = {
        {"c-text", QStringLiteral("Вот текст"), std::nullopt},
        {"c-snippet", QStringLiteral("int main() {}"), std::nullopt},
        {"c-picture", std::nullopt, QStringLiteral("photo.png")},
        {"c-file", std::nullopt, QStringLiteral("report.pdf")},
        {"c-scanned", QStringLiteral("План"), std::nullopt},
        {"c-bare", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // Both clipboards record across all cases, so the counts taken here tell this copy from
        // the earlier ones.
        const qsizetype texts = clipboard.written().size();
        const qsizetype files = fileClipboard.writes.size();
        const MessageMenuCallbacks callbacks = vm->menuCallbacksFor(QString::fromLatin1(c.id));
        // An empty callback is what hides the row, so it is checked before anything is called.
        ASSERT_EQ(bool(callbacks.onCopy), c.text || c.file);
        if (!callbacks.onCopy)
            continue;
        callbacks.onCopy();
        if (c.text) {
            ASSERT_TRUE(runUntil([&] { return clipboard.written().size() == texts + 1; }));
            EXPECT_EQ(clipboard.written().last(), *c.text);
        } else {
            // The file is downloaded before it reaches the clipboard, so the write has to be
            // waited for.
            ASSERT_TRUE(runUntil([&] { return fileClipboard.writes.size() == files + 1; }));
            EXPECT_EQ(fileClipboard.writes.last().fileName, *c.file);
            // The bytes are compared too, which shows that the content came from the server's file
            // route and not just the name from the message.
            EXPECT_EQ(fileClipboard.writes.last().bytes, QByteArray("\x89PNG", 4));
        }
    }
    // Nothing is shown after a copy; the clipboard's and the download's failures say so.
    EXPECT_TRUE(overlays.toasts().isEmpty());
    // Here the download succeeds and the clipboard refuses, so the toast carries the clipboard's
    // own message.
    fileClipboard.refuse = true;
    vm->menuCallbacksFor(QStringLiteral("c-picture")).onCopy();
    ASSERT_TRUE(runUntil([&] { return overlays.toasts().size() == 1; }));
    EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("Система не разрешила скопировать файл"));
    EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Failure);
    // The clipboard accepts again, so the next failure can only come from the download.
    fileClipboard.refuse = false;
    vm->menuCallbacksFor(QStringLiteral("c-gone")).onCopy();
    ASSERT_TRUE(runUntil([&] { return overlays.toasts().size() == 2; }));
    // The 404 is shown to the user as a text about the file, not as a status or an error code.
    EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("Файл недоступен"));
    vm->dispose();
}

// Checks the sheet's texts without an app or a server, since the sheet is built from four plain
// values.
TEST(FailureSheetTexts, SayWhatWentWrongAndWhatCanBeDone)
{
    struct Case {
        const char *name;
        bool retry;
        bool attachment;
        std::optional<QString> reason;
        const char *text;
    };
    // When a retry is possible the wording depends on whether an attachment is involved. When it
    // is not, the server's reason opens the text: "Слишком длинное сообщение" gets a full stop and
    // the sentence that only removal is left. Without a reason a general sentence takes its place,
    // even for an attachment.
    const std::vector<Case> cases = {
        {"a text to retry", true, false, std::nullopt,
         "Не удалось отправить сообщение. Проверьте соединение и попробуйте ещё раз."},
        {"a file to retry", true, true, std::nullopt,
         "Не удалось загрузить или отправить вложение. Проверьте соединение и попробуйте ещё раз."},
        {"refused with a reason", false, false, QStringLiteral("Слишком длинное сообщение"),
         "Слишком длинное сообщение. Отправить его ещё раз не получится — можно только убрать."},
        {"refused without one", false, true, std::nullopt,
         "Сервер не принял это сообщение. Отправить его ещё раз не получится — можно только убрать."},
    };
    for (const Case &c : cases) {
        const FailureSheet sheet = FailureSheet::of(c.retry, true, c.attachment, c.reason);
        EXPECT_EQ(sheet.title, QStringLiteral("Не удалось отправить")) << c.name;
        EXPECT_EQ(sheet.explanation, QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(sheet.retry, c.retry) << c.name;
        // Removal is offered in each case, so a message that cannot be sent again can still be
        // cleared.
        EXPECT_TRUE(sheet.discard) << c.name;
    }
}

} // namespace
} // namespace quillora::test
