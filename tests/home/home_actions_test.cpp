// The home's chat actions: each command's request, its failure toast, the confirmation of leave
// and delete (cancelled and dismissed send nothing), the mute rule against the label the
// person acted on, the archive's refresh rules, a dropped message, and departure toasts.

#include "home_fixture.h"

namespace quillora::test {
namespace {

struct HomeActions : HomeFixture {
    HomeActions()
    {
        // A group Ann may leave (she is a plain member there).
        h.chatsState.addChat(QStringLiteral("g2"), QStringLiteral("group"),
                             QStringLiteral("Вторая"),
                             {{QStringLiteral("u2"), QStringLiteral("Борис"), QStringLiteral("owner")},
                              {h.ann, QStringLiteral("Анна")}});
        h.messagesState.addChat(QStringLiteral("g2"), {h.ann, QStringLiteral("u2")});
        h.messagesState.addText(g1(), QStringLiteral("u2"), QStringLiteral("Файл"),
                                QStringLiteral("m-file"));
    }
    int requests(const QString &path, const QByteArray &method)
    {
        return h.server.requestCount(path, method);
    }
    std::optional<bool> lastMuted()
    {
        const auto sent = h.server.requestsTo(QStringLiteral("/v1/chats/g1/mute"), "PUT");
        if (sent.isEmpty())
            return std::nullopt;
        return sent.constLast().jsonBody().value("muted", false);
    }
};

TEST_F(HomeActions, EachCommandSendsOnceAndToastsOnlyAFailure)
{
    signInLive();
    makeHome();
    using Action = std::function<QCoro::Task<>(HomeViewModel &, ChatListItem)>;
    struct Case {
        const char *name;
        const char *chatId;
        Action action;
        const char *path;
        QByteArray method;
        std::optional<bool> confirm; // the answer to the confirmation; none: no confirmation
        bool fail;
        int sent;                    // requests that reach the path
        bool failureToast;
    };
    const Action pin = [](HomeViewModel &m, ChatListItem chat) { return m.setPinned(chat); };
    const Action mute = [](HomeViewModel &m, ChatListItem chat) { return m.setMuted(chat); };
    const Action archive = [](HomeViewModel &m, ChatListItem c) { return m.archiveChat(c); };
    const Action leave = [](HomeViewModel &m, ChatListItem chat) { return m.leaveChat(chat); };
    const Action remove = [](HomeViewModel &m, ChatListItem c) { return m.deleteChat(c); };
    const Case cases[] = {
        {"pin", "g1", pin, "/v1/chats/g1/pin", "PUT", std::nullopt, false, 1, false},
        {"pin fails", "g1", pin, "/v1/chats/g1/pin", "PUT", std::nullopt, true, 1, true},
        {"mute", "g1", mute, "/v1/chats/g1/mute", "PUT", std::nullopt, false, 1, false},
        {"mute fails", "g1", mute, "/v1/chats/g1/mute", "PUT", std::nullopt, true, 1, true},
        {"archive fails", "c1", archive, "/v1/chats/c1/archive", "PUT", std::nullopt, true, 1,
         true},
        {"leave cancelled", "g2", leave, "/v1/chats/g2/leave", "POST", false, false, 0, false},
        {"leave fails", "g2", leave, "/v1/chats/g2/leave", "POST", true, true, 1, true},
        {"leave", "g2", leave, "/v1/chats/g2/leave", "POST", true, false, 1, false},
        {"delete dismissed", "d1", remove, "/v1/chats/d1", "DELETE", std::nullopt, false, 0,
         false},
        {"delete fails", "d1", remove, "/v1/chats/d1", "DELETE", true, true, 1, true},
        {"delete", "d1", remove, "/v1/chats/d1", "DELETE", true, false, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        overlays = FakeOverlays();
        const QString path = QString::fromLatin1(c.path);
        const int before = requests(path, c.method);
        if (c.confirm)
            overlays.scriptConfirm(*c.confirm);
        if (c.fail)
            h.server.failNext(path, 500);
        const ChatListItem chat = row(QString::fromLatin1(c.chatId));
        test::waitFor(c.action(*home, chat));
        drainEventLoop();
        EXPECT_EQ(requests(path, c.method) - before, c.sent);
        EXPECT_EQ(overlays.toasts().size(), c.failureToast ? 1 : 0);
        if (c.failureToast) {
            EXPECT_EQ(overlays.toasts().constFirst().tone, AppToastTone::Failure);
            EXPECT_FALSE(overlays.toasts().constFirst().message.isEmpty());
        }
    }
}

TEST_F(HomeActions, LeaveAndDeleteAskFirstWithTheirTexts)
{
    signInLive();
    makeHome();
    test::waitFor(home->leaveChat(row(QStringLiteral("g2"))));
    test::waitFor(home->deleteChat(row(d1())));
    ASSERT_EQ(overlays.confirms().size(), 2);
    const ConfirmRequest &leave = overlays.confirms().at(0);
    EXPECT_EQ(leave.title, QStringLiteral("Покинуть группу?"));
    EXPECT_EQ(leave.message,
              QStringLiteral("«Вторая» пропадёт из списка, и переписка станет недоступна. "
                             "Вернуться сможете, только если вас добавят снова."));
    EXPECT_EQ(leave.confirmLabel, QStringLiteral("Покинуть"));
    EXPECT_EQ(leave.cancelLabel, QStringLiteral("Отмена"));
    EXPECT_TRUE(leave.destructive);
    const ConfirmRequest &remove = overlays.confirms().at(1);
    EXPECT_EQ(remove.title, QStringLiteral("Удалить чат?"));
    EXPECT_EQ(remove.message, QStringLiteral("Переписка с «Борис» станет недоступна обоим. "
                                             "Отменить это нельзя."));
    EXPECT_EQ(remove.confirmLabel, QStringLiteral("Удалить"));
    EXPECT_TRUE(remove.destructive);
}

TEST_F(HomeActions, MuteDoesWhatTheLabelThePersonActedOnSaid)
{
    signInLive();
    makeHome();
    using std::chrono::seconds;
    struct Case {
        const char *name;
        std::optional<Duration> muteUntil; // of a muted row, from when its label was drawn
        bool labelInstant;                 // the caller gives the label's instant
        Duration passed;                   // between the label and the click
        bool sends;                        // the `muted` sent
    };
    const Case cases[] = {
        // A timed mute that had ended when the label was drawn: muted again.
        {"ended before", -seconds(1), false, {}, true},
        // Ended between the label ("Включить уведомления") and the click: unmuted as shown.
        {"ended in between", seconds(5), true, seconds(10), false},
        // Without the label's instant, the click's own time decides.
        {"ended in between, no label instant", seconds(5), false, seconds(10), true},
        {"muted for good", std::nullopt, false, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Instant drawn = h.clock.now();
        ChatListItem chat = row(g1());
        chat.muted = true;
        chat.muteUntil = c.muteUntil ? std::optional(drawn + *c.muteUntil) : std::nullopt;
        h.clock.advance(c.passed);
        test::waitFor(home->setMuted(chat, c.labelInstant ? std::optional(drawn) : std::nullopt));
        EXPECT_EQ(lastMuted(), c.sends);
    }
}

TEST_F(HomeActions, TheArchiveIsRefreshedOnlyOnceItWasLoaded)
{
    signInLive();
    makeHome();
    const auto archiveReads = [&] {
        int count = 0;
        for (const FakeRequest &request : h.server.requestsTo(QStringLiteral("/v1/chats"), "GET"))
            count += request.queryValue(QStringLiteral("archived")) == QStringLiteral("true");
        return count;
    };
    // Archived elsewhere before the archive was ever loaded: nothing is read.
    broadcast(QStringLiteral("chat.list_item.removed"),
              Json{{"chatId", "c1"}, {"refreshArchive", true}});
    ASSERT_TRUE(runUntil([&] { return !chats().contains(c1()); }));
    drainEventLoop();
    EXPECT_EQ(archiveReads(), 0);
    EXPECT_EQ(home->archive().phase(), ArchivePhase::idle);

    // Archiving here refreshes it (it leaves idle), so later events refresh it too.
    test::waitFor(home->archiveChat(row(g1())));
    ASSERT_TRUE(runUntil([&] { return home->archive().phase() == ArchivePhase::ready; }));
    EXPECT_EQ(archiveReads(), 1);
    broadcast(QStringLiteral("chat.list_item.removed"),
              Json{{"chatId", "d1"}, {"refreshArchive", true}});
    ASSERT_TRUE(runUntil([&] { return archiveReads() == 2; }));

    // Unarchiving forgets the row in the archive and answers the store's result.
    ASSERT_TRUE(runUntil([&] { return home->archive().phase() == ArchivePhase::ready; }));
    const std::vector<ChatListItem> archived = home->archive().items();
    ASSERT_FALSE(archived.empty());
    const ChatListItem first = archived.front();
    EXPECT_EQ(test::waitFor(home->unarchive(first)), std::nullopt);
    for (const ChatListItem &item : home->archive().items())
        EXPECT_NE(item.id, first.id);
}

TEST_F(HomeActions, ADroppedMessageIsForwardedOnlyFromAnOpenChat)
{
    signInLive();
    makeHome();
    DraggedMessage dragged{QStringLiteral("m-file"), g1(), QStringLiteral("Файл")};
    const QString forwards = QStringLiteral("/v1/chats/c1/messages/forward");

    // The source chat is not open: nothing is sent, nothing is shown.
    test::waitFor(home->forwardDropped(row(c1()), dragged));
    EXPECT_EQ(requests(forwards, "POST"), 0);
    EXPECT_TRUE(overlays.toasts().isEmpty());

    // Open: forwarded, and told in the neutral tone.
    TimelineStore *source = home->timelineFor(row(g1()));
    ASSERT_TRUE(runUntil([&] { return source->messageById(QStringLiteral("m-file")); }));
    test::waitFor(home->forwardDropped(row(c1()), dragged));
    EXPECT_EQ(requests(forwards, "POST"), 1);
    ASSERT_EQ(overlays.toasts().size(), 1);
    EXPECT_EQ(overlays.toasts().constFirst().message, QStringLiteral("Отправлено в «Новости»"));
    EXPECT_EQ(overlays.toasts().constFirst().tone, AppToastTone::Neutral);
}

TEST_F(HomeActions, ADepartureIsToldWithItsTextAndTone)
{
    signInLive();
    makeHome();
    revokeAccess(QStringLiteral("g2"), "removed");
    ASSERT_TRUE(runUntil([&] { return !overlays.toasts().isEmpty(); }));
    EXPECT_EQ(overlays.toasts().constFirst().message,
              QStringLiteral("Вы больше не участник группы «Вторая»"));
    EXPECT_EQ(overlays.toasts().constFirst().tone, AppToastTone::Caution);
}

} // namespace
} // namespace quillora::test
