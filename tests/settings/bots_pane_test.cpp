// The bots pane's state against the fake workspace server's bot routes: loads guarded by the
// generation and the workspace, deletion behind its confirmation, creation and rotation with
// their key dialog (also when the pane or the workspace moved on meanwhile), the texts of the
// subtitle and the cards, and keys kept out of every log line.

#include "api_fixture.h"
#include "core/async/spawn.h"
#include "fake_overlays.h"
#include "fake_server_bots.h"
#include "features/bots/data/own_client_bots_api.h"
#include "features/bots/presentation/bots_pane_view_model.h"

#include <QSignalSpy>

#include <memory>

namespace quillora::test {
namespace {

// Every log line written while it lives.
class LogCapture {
public:
    // Use one capture at a time: s_lines is shared by the whole class, so a second instance would
    // draw the lines away from the first.
    LogCapture()
    {
        // Set before the handler is installed, so the first message already has somewhere to go.
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) {
                if (s_lines)
                    s_lines->append(message);
            });
    }
    ~LogCapture()
    {
        // The old handler goes back in first; after that no new message comes here and the pointer
        // can be cleared.
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList &lines() const { return m_lines; }

private:
    // Static because a message handler is a plain function pointer and cannot carry `this`.
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// Server, clock and token come from ApiFixture. The pane is declared last: makePane() hands out
// callbacks that use the members above it, which must exist before the pane is built and outlive
// it.
class BotsPane : public ApiFixture {
protected:
    FakeBotsState &state = installBotsRoutes(server, clock);
    FakeOverlays overlays;
    // The callbacks read this at the time of each call, so assigning to it is how a test switches
    // the workspace under a living pane.
    std::optional<QString> workspace = QStringLiteral("w1");
    int clients = 0;
    int commands = 0;
    std::unique_ptr<BotsPaneViewModel> pane = makePane();

    // Builds a pane over the same server, overlays and counters. Calling it again gives a fresh
    // pane while bots, dialogs and command ids carry on from before.
    std::unique_ptr<BotsPaneViewModel> makePane()
    {
        BotsPaneViewModel::Services services;
        // Each call gives a new API object with an HTTP client of its own, and `clients` counts
        // the calls.
        services.newClient = [this]() -> std::shared_ptr<BotsApi> {
            ++clients;
            return std::make_shared<OwnClientBotsApi>(
                std::make_unique<QtHttpClient>(), server.baseUrl(),
                [this] { return workspace.value_or(QString()); }, clock,
                [this] { return std::optional<QString>(token); },
                []() -> QCoro::Task<> { co_return; });
        };
        services.token = [this] { return std::optional<QString>(token); };
        services.workspaceKey = [this] { return workspace; };
        // Ids run cmd-1, cmd-2 and so on through the whole test, so a skipped or repeated id shows
        // up in state.commandIds.
        services.newCommandId = [this] { return QStringLiteral("cmd-%1").arg(++commands); };
        return std::make_unique<BotsPaneViewModel>(std::move(services), overlays);
    }

    // Gives an empty list both when nothing is loaded and when the workspace has no bots; tests
    // that need the difference ask bots().has_value().
    QStringList names() const
    {
        QStringList out;
        if (pane->bots())
            for (const BotRecord &bot : *pane->bots())
                out << bot.name;
        return out;
    }
    // Shows the pane and waits for its first list.
    void showLoaded()
    {
        pane->refresh();
        // Both conditions are needed: a list can be present from before while a new load is still
        // running.
        ASSERT_TRUE(runUntil([&] { return pane->bots().has_value() && !pane->busy(); }));
    }
    // The key dialog shown last, or null if there was none. Name prompts are in the same list, so
    // the source is compared. The pointer goes into the overlays' own list: fetch it again after
    // another dialog has opened.
    const ModalRequest *lastKeyDialog() const
    {
        // The index is lowered right after the test, before the body runs: size 3 visits 2, 1 and
        // 0, and an empty list ends the loop at once.
        for (qsizetype i = overlays.modals().size(); i-- > 0;) {
            if (overlays.modals().at(i).source.toString().endsWith(u"BotKeyDialog.qml"))
                return &overlays.modals().at(i);
        }
        return nullptr;
    }
};

TEST_F(BotsPane, TheFirstLoadShowsTheRingThenTheCards)
{
    state.addBot(QStringLiteral("0f8e2c1a-5b7d-4c3e-9a21-7d6b5c4e3f21"), QStringLiteral("Сборка"),
                 {QStringLiteral("chats:read"), QStringLiteral("messages:read")});
    state.addBot(QStringLiteral("b-short"), QStringLiteral("Оповещения"));
    // Before the first refresh the pane counts as empty, not as loading.
    EXPECT_EQ(pane->body(), QStringLiteral("empty"));
    // Holds the reply back so that the loading state lasts long enough to be checked.
    server.hold(QStringLiteral("/v1/bots"));
    pane->refresh();
    // The client is created inside refresh() itself, while the request goes out only on a later
    // turn of the event loop.
    EXPECT_EQ(clients, 1);
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/bots")), 0) << "the load waits a turn";
    ASSERT_TRUE(runUntil([&] { return server.requestCount(QStringLiteral("/v1/bots")) == 1; }));
    EXPECT_TRUE(pane->busy());
    EXPECT_EQ(pane->body(), QStringLiteral("loading"));
    server.release();
    ASSERT_TRUE(runUntil([&] { return !pane->busy(); }));
    EXPECT_EQ(pane->body(), QStringLiteral("list"));
    EXPECT_EQ(names(), (QStringList{"Сборка", "Оповещения"}));
    EXPECT_EQ(pane->subtitle(), QStringLiteral("2 бота в рабочем пространстве"));
    const QVariantList cards = pane->botsList();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].toMap().value("detail").toString(),
              QStringLiteral("2 разрешений  •  ID 0f8e2c1a"));
    // "b-short" has seven characters, fewer than the eight a card shows, so it appears whole.
    EXPECT_EQ(cards[1].toMap().value("detail").toString(),
              QStringLiteral("1 разрешений  •  ID b-short"));

    // The same workspace again changes nothing; every request went to the configured server
    // with the session's token.
    pane->refresh();
    // Gives a needless second load the time to reach the server, where the count would reveal it.
    drain();
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/bots")), 1);
    for (const FakeRequest &request : server.requests())
        EXPECT_EQ(request.header("Authorization"), "Bearer " + token.toUtf8());
}

TEST_F(BotsPane, AWorkspaceSwitchDuringALoadShowsOnlyTheNewList)
{
    server.hold(QStringLiteral("/v1/bots"));
    pane->refresh();
    ASSERT_TRUE(runUntil([&] { return server.requestCount(QStringLiteral("/v1/bots")) == 1; }));
    // The first reply is still held, so from here on it belongs to a workspace that is no longer
    // shown.
    workspace = QStringLiteral("w2");
    pane->refresh();
    // The switch leaves no list at once: waiting for the new reply must not show bots of the old
    // workspace.
    EXPECT_FALSE(pane->bots().has_value());
    ASSERT_TRUE(runUntil([&] { return server.requestCount(QStringLiteral("/v1/bots")) == 2; }));

    // The server's bots are changed between the two releases, so the held replies differ and the
    // list shows which one was used.
    state.addBot(QStringLiteral("old"), QStringLiteral("Старый"));
    ASSERT_TRUE(server.releaseNext(QStringLiteral("/v1/bots")));
    // Lets the outdated reply reach the pane while the new one is still held, so only the pane's
    // own guard can keep it out.
    drain();
    state.bots.clear();
    state.addBot(QStringLiteral("new"), QStringLiteral("Новый"));
    ASSERT_TRUE(server.releaseNext(QStringLiteral("/v1/bots")));
    ASSERT_TRUE(runUntil([&] { return !pane->busy() && pane->bots().has_value(); }));
    // A late change by the outdated load would show itself here, before the final checks.
    drain();
    EXPECT_EQ(names(), QStringList{"Новый"});
    EXPECT_EQ(pane->workspaceKey(), std::optional<QString>(QStringLiteral("w2")));
}

TEST_F(BotsPane, AFailedLoadAfterAGoodOneKeepsTheListAndShowsTheError)
{
    state.addBot(QStringLiteral("b1"), QStringLiteral("Сборка"));
    showLoaded();
    server.failNext(QStringLiteral("/v1/bots"), 403, QStringLiteral("bot_forbidden"));
    // load() asks the server again even though the workspace is the same, where refresh() would do
    // nothing.
    test::waitFor(pane->load());
    EXPECT_EQ(pane->body(), QStringLiteral("error"));
    EXPECT_EQ(pane->errorText(),
              QStringLiteral("Управлять ботами могут только владелец или администратор воркспейса"));
    // The error takes over the body, but the bots loaded earlier are kept behind it.
    EXPECT_EQ(names(), QStringList{"Сборка"});
    EXPECT_FALSE(pane->busy());
    // The retry clears the error.
    test::waitFor(pane->load());
    EXPECT_EQ(pane->body(), QStringLiteral("list"));
}

TEST_F(BotsPane, DeletionIsAskedFirstAndSendsNothingUnlessConfirmed)
{
    state.addBot(QStringLiteral("b1"), QStringLiteral("Сборка"));
    state.addBot(QStringLiteral("b2"), QStringLiteral("Оповещения"));
    showLoaded();
    // `deletes` is a running total, as the request log is not cleared between rows. The refused
    // request counts too, so "confirmed" expects 2.
    struct Case {
        const char *what;
        std::optional<bool> answer; // none: the dialog dismissed
        bool fails;
        QStringList after;
        int deletes;
        const char *toast;
    };
    // "confirmed" comes last because it removes the bot that the other rows try to delete. The
    // first two rows must not even use up a command id.
    const Case cases[] = {
        {"cancelled", false, false, {"Сборка", "Оповещения"}, 0, nullptr},
        {"dismissed", std::nullopt, false, {"Сборка", "Оповещения"}, 0, nullptr},
        {"refused", true, true, {"Сборка", "Оповещения"}, 1, "Не удалось удалить бота"},
        {"confirmed", true, false, {"Оповещения"}, 2, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A dismissed dialog is played by scripting no answer at all.
        if (c.answer)
            overlays.scriptConfirm(*c.answer);
        if (c.fails)
            server.failNext(QStringLiteral("/v1/bots/:id"), 500);
        const auto toasts = overlays.toasts().size();
        test::waitFor(pane->revoke(QStringLiteral("b1")));
        EXPECT_EQ(names(), c.after);
        EXPECT_EQ(server.requestCount(QStringLiteral("/v1/bots/:id"), "DELETE"), c.deletes);
        EXPECT_EQ(overlays.toasts().size(), toasts + (c.toast ? 1 : 0));
        if (c.toast)
            EXPECT_EQ(overlays.lastToast()->message, QString::fromUtf8(c.toast));
        EXPECT_FALSE(pane->busy());
    }
    const ConfirmRequest &asked = overlays.confirms().last();
    EXPECT_EQ(asked.title, QStringLiteral("Удалить «Сборка»?"));
    EXPECT_EQ(asked.message, QStringLiteral("Бот потеряет доступ навсегда."));
    EXPECT_EQ(asked.confirmLabel, QStringLiteral("Удалить"));
    EXPECT_EQ(asked.cancelLabel, QStringLiteral("Отмена"));
    EXPECT_TRUE(asked.destructive);
    // Each attempt carried a command id of its own (the refused one never reached the route).
    EXPECT_EQ(commands, 2);
    EXPECT_EQ(state.commandIds, QStringList{"cmd-2"});
}

TEST_F(BotsPane, ANameIsTrimmedAndLimitedBeforeAnythingIsSent)
{
    showLoaded();
    // Each of these letters takes two bytes in UTF-8, so 100 of them are 200 bytes; their passing
    // shows that the limit counts characters.
    const QString hundred(kBotNameLimit, u'б');
    struct Case {
        const char *what;
        QString typed;
        bool sent;
    };
    const Case cases[] = {
        {"spaces", QStringLiteral("   "), false},
        {"cancelled", QString(), false},
        {"101 characters", hundred + u'б', false},
        {"100 characters", hundred, true},
        {"trimmed", QStringLiteral("  Сборка  "), true},
    };
    int creates = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A null string stands for a cancelled prompt. isNull() is used because the row of spaces
        // must still be passed on as typed text.
        overlays.scriptModal(c.typed.isNull() ? std::nullopt : std::optional<QVariant>(c.typed));
        test::waitFor(pane->create());
        // The log is not cleared between rows, so the expected number of POSTs grows only with the
        // names that may be sent.
        creates += c.sent ? 1 : 0;
        EXPECT_EQ(server.requestCount(QStringLiteral("/v1/bots"), "POST"), creates);
    }
    EXPECT_EQ(names(), (QStringList{hundred, QStringLiteral("Сборка")}));
    // The prompt is given the same limit that the pane applies, so the two agree on 100.
    EXPECT_EQ(overlays.modals().first().properties.value("nameLimit").toInt(), 100);
}

TEST_F(BotsPane, ANewKeyIsShownOnceAfterCreationAndRotation)
{
    LogCapture log;
    showLoaded();
    overlays.scriptModal(QVariant(QStringLiteral("Сборка")));
    // The scripted name still answers the first prompt; the key dialog that follows has no answer
    // and stays open until answerModal().
    overlays.holdAnswers(true);
    // Spawned, not awaited: create() does not finish while the key dialog is open, and that dialog
    // is answered further down.
    spawn(pane->create(), "create");
    ASSERT_TRUE(runUntil([&] { return lastKeyDialog() != nullptr; }));
    // Taken from the server's state, so the dialog is compared with the key that was really
    // issued.
    const QString created = state.bots.last().key;
    EXPECT_EQ(lastKeyDialog()->properties.value("title").toString(), QStringLiteral("Ключ для Сборка"));
    EXPECT_EQ(lastKeyDialog()->properties.value("key").toString(), created);
    EXPECT_EQ(names(), QStringList{"Сборка"});
    EXPECT_TRUE(pane->busy()) << "busy while the key is on screen";
    overlays.answerModal(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return !pane->busy(); }));

    const QString id = state.bots.last().id;
    spawn(pane->rotate(id), "rotate");
    // The dialog from the creation is still in the list, so lastKeyDialog() would be non-null too
    // early; the number of open dialogs tells when the new one appears.
    ASSERT_TRUE(runUntil([&] { return overlays.openCount() == 1; }));
    const QString rotated = state.bots.last().key;
    EXPECT_NE(rotated, created);
    EXPECT_EQ(lastKeyDialog()->properties.value("key").toString(), rotated);
    EXPECT_EQ(overlays.confirms().size(), 0) << "a rotation asks nothing";
    overlays.answerModal(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return !pane->busy(); }));

    // Both keys are looked for: the replaced one must stay out of the log just like the current
    // one.
    for (const QString &line : log.lines()) {
        EXPECT_FALSE(line.contains(created)) << line.toStdString();
        EXPECT_FALSE(line.contains(rotated)) << line.toStdString();
    }
    for (const auto &toast : overlays.toasts())
        EXPECT_FALSE(toast.message.contains(created) || toast.message.contains(rotated));
}

TEST_F(BotsPane, AKeyIssuedWhileThePaneMovedOnIsStillShownButTheListIsLeftAlone)
{
    state.addBot(QStringLiteral("b1"), QStringLiteral("Сборка"));
    showLoaded();
    struct Case {
        const char *what;
        bool rotate;
        bool closePane; // else the workspace changes
    };
    const Case cases[] = {
        {"created, workspace changed", false, false},
        {"created, pane closed", false, true},
        {"rotated, workspace changed", true, false},
        {"rotated, pane closed", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The last round may have closed the pane, so each round gets a new one.
        pane = makePane();
        workspace = QStringLiteral("w1");
        showLoaded();
        // Starts the counts from zero, so the waits below see only this round's requests.
        server.clearRequests();
        const auto dialogs = overlays.modals().size();
        const QString path =
            c.rotate ? QStringLiteral("/v1/bots/:id/rotate") : QStringLiteral("/v1/bots");
        // Every bot request waits, so the new workspace's list stays unloaded.
        server.hold(QStringLiteral("/v1/bots/*"));
        if (!c.rotate)
            overlays.scriptModal(QVariant(QStringLiteral("Новый")));
        // Started but not awaited: the pane has to move on while the server holds the reply.
        auto running = c.rotate ? pane->rotate(QStringLiteral("b1")) : pane->create();
        ASSERT_TRUE(runUntil([&] { return server.requestCount(path, "POST") == 1; }));
        if (c.closePane) {
            // Disposed, not destroyed, because the running operation still has to finish on this
            // object.
            pane->dispose();
        } else {
            workspace = QStringLiteral("w2");
            pane->refresh();
            ASSERT_TRUE(runUntil([&] { return server.requestCount(QStringLiteral("/v1/bots"), "GET") == 1; }));
        }
        server.release();
        // A creation opens the name prompt and then the key dialog, a rotation only the key
        // dialog. Starting from 5 dialogs, a creation is waited for until there are 7 and a
        // rotation until there are 6.
        ASSERT_TRUE(runUntil([&] { return overlays.modals().size() > dialogs + (c.rotate ? 0 : 1); }));
        ASSERT_EQ(lastKeyDialog(), &overlays.modals().last());
        EXPECT_EQ(lastKeyDialog()->properties.value("key").toString(), state.bots.last().key);
        // No answer was scripted for the key dialog, so it closes by itself and the operation can
        // run to its end.
        test::waitFor(std::move(running));
        drain();
        // The new workspace's list is its own load's, once; busy is left to that load.
        if (!c.closePane) {
            ASSERT_TRUE(runUntil([&] { return !pane->busy() && pane->bots().has_value(); }));
            // After a creation the server has two bots. A pane that also added the new one by
            // itself would show three.
            EXPECT_EQ(pane->bots()->size(), state.bots.size());
        }
        // Leaves only "b1" on the server, so each round starts from the same list.
        state.bots = {state.bots.first()};
    }
}

TEST_F(BotsPane, FailedCreationsAndRotationsSayWhatFailed)
{
    state.addBot(QStringLiteral("b1"), QStringLiteral("Сборка"));
    showLoaded();
    // A reply without the key: the bot exists on the server but is not listed.
    server.respondNext(QStringLiteral("/v1/bots"),
                       FakeResponse::json({{"bot", state.botJson(state.bots.first())}}, 201));
    // The scripted name passes the checks, so the POST is sent and the failure comes from the
    // reply alone.
    overlays.scriptModal(QVariant(QStringLiteral("Без ключа")));
    test::waitFor(pane->create());
    EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("Не удалось создать бота"));
    EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Failure);
    EXPECT_EQ(names(), QStringList{"Сборка"});

    server.failNext(QStringLiteral("/v1/bots/:id/rotate"), 500);
    test::waitFor(pane->rotate(QStringLiteral("b1")));
    EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("Не удалось обновить ключ"));
    EXPECT_FALSE(pane->busy());
    // Neither failure may open a key dialog, because there is no new key to show.
    EXPECT_EQ(lastKeyDialog(), nullptr);
}

TEST(BotsPaneTexts, SubtitlesAndShortIds)
{
    // Russian picks the noun by the last digits: 1 takes "бот" (21), 2 to 4 take "бота" (22), the
    // rest "ботов". Numbers ending in 11 to 14 are an exception and take "ботов", hence the rows
    // for 11 and 112. Zero has a sentence of its own.
    const struct {
        int count;
        const char *subtitle;
    } plurals[] = {
        {0, "Автоматизируйте работу с чатами и сообщениями"},
        {1, "1 бот в рабочем пространстве"},
        {2, "2 бота в рабочем пространстве"},
        {5, "5 ботов в рабочем пространстве"},
        {11, "11 ботов в рабочем пространстве"},
        {21, "21 бот в рабочем пространстве"},
        {22, "22 бота в рабочем пространстве"},
        {112, "112 ботов в рабочем пространстве"},
    };
    for (const auto &c : plurals)
        EXPECT_EQ(botsSubtitle(c.count), QString::fromUtf8(c.subtitle)) << c.count;
    // Exactly eight characters stay as they are; a longer id is cut to its first eight.
    EXPECT_EQ(shortBotId(QStringLiteral("abcdefgh")), QStringLiteral("abcdefgh"));
    EXPECT_EQ(shortBotId(QStringLiteral("0f8e2c1a-5b7d-4c3e-9a21-7d6b5c4e3f21")),
              QStringLiteral("0f8e2c1a"));
}

} // namespace
} // namespace quillora::test
