// The home's per-chat objects and its life: made once per chat, a closed chat's timeline ended
// and its text kept, a revoked chat forgotten, the directory refreshed for new direct chats
// only, nothing attached before the first frame, and the order of the final disposal.

#include "home_fixture.h"

#include "features/attachments/data/attachment_upload_store.h"
#include "features/attachments/data/file_dialog_port.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace quillora::test {
namespace {

void deleteDeferred()
{
    drainEventLoop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct HomeResources : HomeFixture {
    int directoryReads() { return h.server.requestCount(QStringLiteral("/v1/users"), "GET"); }
    void waitDirectoryReady()
    {
        ASSERT_TRUE(runUntil([&] {
            return h.app->directory().phase() == UserDirectoryPhase::ready
                   && h.server.heldCount() == 0;
        }));
        drainEventLoop();
    }
};

TEST_F(HomeResources, TheSameChatOpenedTwiceHasOneTimelineSubscriptionAndLoad)
{
    signInLive();
    makeHome();
    const int historyBefore = historyRequests(g1());

    TimelineStore *first = home->timelineFor(row(g1()));
    TimelineStore *second = home->timelineFor(row(g1()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(home->openTimeline(g1()), first);
    EXPECT_EQ(home->openTimeline(d1()), nullptr); // never makes one

    ASSERT_TRUE(runUntil([&] { return first->phase() == TimelinePhase::Ready; }));
    drainEventLoop();
    EXPECT_EQ(subscribeFrames(g1()), 1);
    EXPECT_EQ(historyRequests(g1()) - historyBefore, 1);
    EXPECT_EQ(home->resources().timelineCount(), 1u);
}

TEST_F(HomeResources, ClosingAndRevokingTreatTimelineAndTextAsThePartSays)
{
    struct Case {
        const char *name;
        bool revoke;         // access revoked (else only closed)
        bool keepsText;      // the unsent text survives
    };
    const Case cases[] = {
        {"closed", false, true},
        {"revoked", true, false},
    };
    signInLive();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString chatId = c.revoke ? c1() : g1();
        makeHome();
        home->selectChat(chatId);
        QPointer<TimelineStore> timeline = home->timelineFor(row(chatId));
        TextEditingModel *text = home->draftFor(chatId);
        text->setText(QStringLiteral("недописанное"));
        // Connected after the home: runs right after its reaction, in the same step.
        bool endedAtOnce = true;
        const auto probe = QObject::connect(&chats(), &ChatListStore::chatClosed, home.get(),
                                            [&](const QString &id) {
                                                if (id == chatId)
                                                    endedAtOnce = timeline->isDisposed();
                                            });

        if (c.revoke)
            revokeAccess(chatId);
        else
            removeFromList(chatId);
        // The selection of a closed chat goes; the pane returns to the conversation.
        EXPECT_FALSE(home->selectedChatId());
        EXPECT_EQ(home->pane(), HomePane::conversation);
        EXPECT_EQ(home->openTimeline(chatId), nullptr);
        EXPECT_FALSE(endedAtOnce); // ended after the current step, not during it
        QObject::disconnect(probe);
        deleteDeferred();
        EXPECT_TRUE(timeline.isNull() || timeline->isDisposed());

        // Opened again: a new timeline, with or without the old text.
        TimelineStore *again = home->timelineFor(serverRow(chatId));
        ASSERT_NE(again, nullptr);
        EXPECT_FALSE(again->isDisposed());
        EXPECT_EQ(home->draftFor(chatId)->text(),
                  c.keepsText ? QStringLiteral("недописанное") : QString());
    }
}

TEST_F(HomeResources, ClosingAChatThatWasNeverOpenedChangesNothing)
{
    signInLive();
    makeHome();
    home->selectChat(g1());
    home->draftFor(c1())->setText(QStringLiteral("текст"));
    removeFromList(c1());
    EXPECT_EQ(home->selectedChatId(), g1());
    EXPECT_EQ(home->draftFor(c1())->text(), QStringLiteral("текст"));
    EXPECT_EQ(home->resources().timelineCount(), 0u);
}

TEST_F(HomeResources, WithoutAnUploadsClientNoTrayIsMadeOrRemembered)
{
    signInLive();
    int made = 0;
    QStringList ended;
    struct Case {
        const char *name;
        bool withFactory;
        std::size_t kept;
        int made;
    };
    const Case cases[] = {{"no uploads client", false, 0, 0}, {"uploads client", true, 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        made = 0;
        HomeServices s = services();
        s.uploadTray = nullptr;
        if (c.withFactory)
            s.uploadTray = [&](const ChatListItem &chat) {
                ++made;
                auto *part = new RecordingPart(QStringLiteral("upload:") + chat.id, ended);
                return ChatPart{part, [part] { part->end(); }};
            };
        makeHome(std::move(s));
        const QObject *first = home->uploadsFor(row(g1()));
        const QObject *second = home->uploadsFor(row(g1()));
        EXPECT_EQ(first, second);
        EXPECT_EQ(first != nullptr, c.withFactory);
        EXPECT_EQ(home->resources().uploadCount(), c.kept);
        EXPECT_EQ(made, c.made);
        // The root's composer makes the chat's mention draft, kept once made.
        EXPECT_NE(home->mentionDraftFor(g1()), nullptr);
        EXPECT_EQ(home->mentionDraftFor(g1()), home->mentionDraftFor(g1()));
        EXPECT_EQ(home->resources().mentionDraftCount(), 1u);
        home.reset(); // ends the tray while `ended` lives
    }
}

// The window's file dialog, answering with the files it was given.
class ChosenFiles final : public FileDialogPort {
public:
    QList<QUrl> files;
    int asked = 0;
    QCoro::Task<QList<QUrl>> chooseFiles(QString, QStringList) override
    {
        ++asked;
        QList<QUrl> chosen = files;
        co_return chosen;
    }
};

TEST_F(HomeResources, EachOpenedChatGetsItsUploadTrayOverTheRootsUploadsAndAccount)
{
    signInLive();
    makeHome();
    auto *tray = qobject_cast<AttachmentUploadStore *>(home->uploadsFor(row(g1())));
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(home->uploadsFor(row(g1())), tray);
    EXPECT_EQ(tray->chatId(), g1());
    EXPECT_TRUE(tray->hasQueue()); // the attached account's durable queue
    auto *other = qobject_cast<AttachmentUploadStore *>(home->uploadsFor(row(d1())));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, tray);

    // Before the window hands over its dialog the picker takes nothing in.
    test::waitFor(tray->attach(AttachmentKind::document));
    EXPECT_TRUE(tray->uploads().isEmpty());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("отчёт.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'x'));
    file.close();
    ChosenFiles dialogs;
    dialogs.files = {QUrl::fromLocalFile(path)};
    h.app->useFileDialogs(&dialogs);
    test::waitFor(tray->attach(AttachmentKind::document));
    EXPECT_EQ(dialogs.asked, 1);
    ASSERT_EQ(tray->uploads().size(), 1);
    EXPECT_EQ(tray->uploads().first().file.name, QStringLiteral("отчёт.pdf"));
    EXPECT_TRUE(tray->canRequestSend());
    h.app->useFileDialogs(nullptr);

    // The chat closes: its tray is disposed with its timeline and goes; the other stays.
    QPointer<AttachmentUploadStore> closed(tray);
    removeFromList(g1());
    deleteDeferred();
    EXPECT_FALSE(closed);
    EXPECT_FALSE(other->isDisposed());
    EXPECT_EQ(home->resources().uploadCount(), 1u);
}

TEST_F(HomeResources, OnlyANewDirectChatRefreshesTheDirectory)
{
    signInLive();
    makeHome();
    waitDirectoryReady();
    const int before = directoryReads();

    // A group appears: nothing.
    h.chatsState.addChat(QStringLiteral("g5"), QStringLiteral("group"), QStringLiteral("Пятая"),
                         {{h.ann, QStringLiteral("Анна")}});
    upsertLive(QStringLiteral("g5"));
    drainEventLoop();
    EXPECT_EQ(directoryReads(), before);
    // A direct chat disappears: nothing.
    removeFromList(d1());
    EXPECT_EQ(directoryReads(), before);

    // A direct chat appears: one refresh.
    h.chatsState.addChat(QStringLiteral("d5"), QStringLiteral("direct"), QStringLiteral("Вера"),
                         {{h.ann, QStringLiteral("Анна")}, {QStringLiteral("u3"),
                                                          QStringLiteral("Вера")}});
    upsertLive(QStringLiteral("d5"));
    waitDirectoryReady();
    EXPECT_EQ(directoryReads(), before + 1);
    EXPECT_TRUE(home->knownDirectChatIds().contains(QStringLiteral("d5")));
}

TEST_F(HomeResources, AHomeGoneBeforeItsFirstFrameAttachesNothing)
{
    signInLive();
    // Disposed before the first frame: the set-up never runs.
    auto early = std::make_unique<HomeViewModel>(services());
    early->dispose();
    drainEventLoop();
    EXPECT_FALSE(early->isAttached());
    QPointer<ChatListStore> list(&chats());
    const QString selected = QStringLiteral("g1");
    early->selectChat(selected);
    EXPECT_FALSE(early->selectedChatId()); // a disposed home changes nothing
    early.reset();

    // Deleted before the first frame: the queued set-up dies with it.
    auto deleted = std::make_unique<HomeViewModel>(services());
    deleted.reset();
    drainEventLoop();

    // A chat closing now reaches no home.
    removeFromList(g1());
    EXPECT_TRUE(list);
}

TEST_F(HomeResources, DisposalEndsEveryObjectOnceInTheOrderOfThePart)
{
    signInLive();
    QStringList ended;
    QStringList destroyed;
    HomeServices s = services();
    s.uploadTray = [&](const ChatListItem &chat) {
        auto *part = new RecordingPart(QStringLiteral("upload:") + chat.id, ended);
        QObject::connect(part, &QObject::destroyed, [&destroyed, id = chat.id] {
            destroyed << QStringLiteral("upload:") + id;
        });
        return ChatPart{part, [part] { part->end(); }};
    };
    s.mentionDraft = [&](const QString &chatId, TextEditingModel &) {
        auto *part = new RecordingPart(QStringLiteral("mention:") + chatId, ended);
        QObject::connect(part, &QObject::destroyed, [&destroyed, chatId] {
            destroyed << QStringLiteral("mention:") + chatId;
        });
        return ChatPart{part, [part] { part->end(); }};
    };
    makeHome(std::move(s));
    // Made on first use: the archive and search stores, then two chats in the order g1, d1.
    QPointer<ArchivedChatsStore> archive(&home->archive());
    for (const QString &chatId : {g1(), d1()}) {
        home->mentionDraftFor(chatId);
        QObject::connect(home->draftFor(chatId), &QObject::destroyed, [&destroyed, chatId] {
            destroyed << QStringLiteral("text:") + chatId;
        });
        QObject::connect(home->timelineFor(row(chatId)), &QObject::destroyed,
                         [&destroyed, chatId] { destroyed << QStringLiteral("timeline:") + chatId; });
        home->uploadsFor(row(chatId));
    }
    QPointer<TimelineStore> timeline = home->openTimeline(g1());

    home->dispose();
    EXPECT_TRUE(archive->isDisposed());
    EXPECT_TRUE(timeline->isDisposed());
    EXPECT_EQ(ended, (QStringList{QStringLiteral("mention:g1"), QStringLiteral("mention:d1"),
                                  QStringLiteral("upload:g1"), QStringLiteral("upload:d1")}));
    home->dispose(); // once only
    EXPECT_EQ(ended.size(), 4);
    deleteDeferred();
    EXPECT_EQ(destroyed,
              (QStringList{QStringLiteral("mention:g1"), QStringLiteral("mention:d1"),
                           QStringLiteral("text:g1"), QStringLiteral("text:d1"),
                           QStringLiteral("timeline:g1"), QStringLiteral("timeline:d1"),
                           QStringLiteral("upload:g1"), QStringLiteral("upload:d1")}));
}

TEST_F(HomeResources, ClosedAndForgottenObjectsAreEndedAfterTheCurrentStep)
{
    signInLive();
    QStringList ended;
    HomeServices s = services();
    s.mentionDraft = [&](const QString &chatId, TextEditingModel &) {
        auto *part = new RecordingPart(QStringLiteral("mention:") + chatId, ended);
        return ChatPart{part, [part] { part->end(); }};
    };
    makeHome(std::move(s));
    home->mentionDraftFor(c1());
    QPointer<TimelineStore> timeline = home->timelineFor(row(c1()));
    revokeAccess(c1()); // closed, then revoked
    EXPECT_EQ(ended, QStringList{QStringLiteral("mention:c1")});
    EXPECT_TRUE(timeline.isNull() || timeline->isDisposed());
    // Nothing is ended twice when the home goes afterwards.
    home->dispose();
    EXPECT_EQ(ended.size(), 1);
}

} // namespace
} // namespace quillora::test
