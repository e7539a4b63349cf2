// The direct chat's information screen: its derived values and "Инфо" tab over the owner's
// inputs, the more sheet's archive and delete with their outcomes, the header's two sizes, and,
// over the home's direct pane on the loopback server, the sound tile and the lost chat.

#include "home_fixture.h"

#include "core/async/completer.h"
#include "pending.h"
#include "features/chats/data/chat_attachment_store.h"
#include "features/home/presentation/direct_chat_info_binding.h"
#include "features/home/presentation/direct_chat_info_model.h"
#include "features/home/presentation/direct_info_pane_view_model.h"

#include <stdexcept>

namespace quillora::test {
namespace {

// Each key in extra replaces the default of the same name whole, so a case can blank a field with
// "" or null, or add one such as about. With no extra the person is u2, online, with a name and an
// e-mail.
WorkspaceUser infoPerson(Json extra = Json::object())
{
    Json json{{"id", "u2"}, {"displayName", "Борис Иванов"}, {"email", "boris@example.com"},
              {"presence", {{"status", "online"}}}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json[it.key()] = it.value();
    return WorkspaceUser::fromJson(json);
}

// The id d1 differs from the person's u2, so an identityKey check can tell which of the two
// supplied the key.
ChatListItem infoChat(const QString &title = QStringLiteral("Борис Иванов"),
                        std::optional<QString> avatarUrl = std::nullopt)
{
    ChatListItem chat;
    chat.id = QStringLiteral("d1");
    chat.kind = ChatKind::direct;
    chat.title = title;
    chat.avatarUrl = std::move(avatarUrl);
    return chat;
}

// The result is taken by value, so the coroutine frame holds its own copy and a temporary passed
// by the caller cannot dangle.
QCoro::Task<std::optional<QString>> resolvedWith(std::optional<QString> result)
{
    co_return result;
}

QCoro::Task<std::optional<QString>> throwingOutcome()
{
    // The co_return below is never reached, but it makes this function a coroutine. The exception
    // is therefore stored in the task and comes out where the task is awaited; without it the
    // throw would leave the call itself.
    throw std::runtime_error("offline");
    co_return std::nullopt;
}

// Stays suspended until the test completes done. The completer comes in by value while the test
// keeps its own copy, and completing that copy resumes this task, so a test can act while an
// action is still running.
QCoro::Task<std::optional<QString>> heldOutcome(Completer<std::optional<QString>> done)
{
    auto future = done.future();
    const std::optional<QString> result = co_await future;
    co_return result;
}

// The screen over inputs the test writes, with the scripted overlays and page stack.
struct DirectInfoScreen : ::testing::Test {
    FakeOverlays overlays;
    FakePageStack pages;
    FakeClock clock;
    int archives = 0;
    int deletes = 0;
    QStringList photos;
    // Declared last because it is built from overlays, pages and clock, and its photo callback
    // writes to photos. Members are destroyed in reverse order, so the model goes before the
    // things it refers to.
    DirectChatInfoModel model{overlays, &pages, clock,
                              [this](QString path, QString title) -> QCoro::Task<> {
                                  photos << path + u'|' + title;
                                  co_return;
                              }};

    // Builds a fresh set of inputs on each call, so flags set for one case don't leak into the
    // next. By default both actions count their call and succeed with no text; a test overrides
    // the fields it cares about before setInputs.
    DirectChatInfoInputs inputs(std::optional<WorkspaceUser> user = infoPerson(),
                                ChatListItem chat = infoChat())
    {
        DirectChatInfoInputs in;
        in.chat = std::move(chat);
        in.user = std::move(user);
        in.onArchive = [this] { ++archives; return resolvedWith(std::nullopt); };
        in.onDelete = [this] { ++deletes; return resolvedWith(std::nullopt); };
        return in;
    }
    // Runs the whole sheet flow for one choice. The choice is scripted before more() is called, so
    // the wait can end without anyone tapping; the drain then lets queued work finish before the
    // caller checks anything.
    void more(const QString &choice)
    {
        overlays.scriptModal(QVariant(choice));
        test::waitFor(model.more());
        drainEventLoop();
    }
};

TEST_F(DirectInfoScreen, DerivedValues)
{
    const struct {
        const char *name;
        std::optional<WorkspaceUser> user;
        ChatListItem chat;
        const char *shownName;
        const char *initials;
        const char *avatarPath; // "" for none
        const char *identityKey;
        const char *presence;
    } cases[] = {
        {"a known person", infoPerson(), infoChat(), "Борис Иванов", "БИ", "", "u2", "online"},
        {"an anonymous person", infoPerson(Json{{"displayName", " "}, {"email", ""}}),
         infoChat(QStringLiteral(" Борис ")), "Борис", "?", "", "u2", "online"},
        {"anonymous with a blank chat title", infoPerson(Json{{"displayName", nullptr}, {"email", nullptr}}),
         infoChat(QStringLiteral("  ")), "Контакт", "?", "", "u2", "online"},
        {"no person", std::nullopt,
         infoChat(QStringLiteral("vera.kuz@example.com"), QStringLiteral(" /a/chat.png ")),
         "vera.kuz@example.com", "VK", "/a/chat.png", "d1", ""},
        {"a blank picture address", infoPerson(Json{{"avatarUrl", "  "}}),
         infoChat(QStringLiteral("Борис"), QStringLiteral("/a/chat.png")), "Борис Иванов", "БИ",
         "", "u2", "online"},
        {"the person's picture", infoPerson(Json{{"avatarUrl", " /a/boris.png"}}),
         infoChat(QStringLiteral("Борис"), QStringLiteral("/a/chat.png")), "Борис Иванов", "БИ",
         "/a/boris.png", "u2", "online"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        model.setInputs(inputs(c.user, c.chat));
        EXPECT_EQ(model.name(), QString::fromUtf8(c.shownName));
        EXPECT_EQ(model.initials(), QString::fromUtf8(c.initials));
        EXPECT_EQ(model.avatarPathText(), QString::fromUtf8(c.avatarPath));
        // Tests the first character, so "" in the table stands for no picture.
        EXPECT_EQ(model.hasPicture(), *c.avatarPath != '\0');
        EXPECT_EQ(model.identityKey(), QString::fromUtf8(c.identityKey));
        EXPECT_EQ(model.presence(), QString::fromUtf8(c.presence));
        EXPECT_EQ(model.presenceText().isEmpty(), !c.user.has_value());
        // The avatar opens the photo only with a picture.
        photos.clear();
        // Opening the photo is asynchronous, so the loop is drained before counting. The list was
        // cleared for this case, so the count is 0 or 1 and not a running total.
        model.openPhoto();
        drainEventLoop();
        EXPECT_EQ(photos.size(), model.hasPicture() ? 1 : 0);
    }
    // Only the last case's entry is left, as photos is cleared on each pass. It shows that the
    // path is trimmed (" /a/boris.png" becomes "/a/boris.png") and that the title is the person's
    // name, not the chat title "Борис".
    EXPECT_EQ(photos, QStringList{QStringLiteral("/a/boris.png|Борис Иванов")});
}

TEST_F(DirectInfoScreen, TheInfoTabShowsOneNoticeAtMost)
{
    const auto withAbout = infoPerson(Json{{"about", " Пишу бэкенд "}});
    // The e-mail is a single space, which has to count as absent: the case using it expects an
    // empty emailText and the empty state.
    const auto withoutAnything = infoPerson(Json{{"email", " "}});
    // Notice, panel and empty state are separate answers. Loading and a failed read keep the panel
    // beside the notice, and only the failure offers a retry. Gone hides the panel, though
    // aboutText and emailText still return their values. The empty state appears where there is
    // neither a notice nor anything to show.
    const struct {
        const char *name;
        std::optional<WorkspaceUser> user;
        bool loading;
        bool gone;
        std::optional<QString> error;
        const char *notice;
        bool retry;
        bool panel;
        const char *about;
        const char *email;
        bool empty;
    } cases[] = {
        {"loading with an e-mail", infoPerson(), true, false, std::nullopt, "loading", false, true, "",
         "boris@example.com", false},
        {"gone although about and e-mail are known", withAbout, false, true, std::nullopt, "gone",
         false, false, "Пишу бэкенд", "boris@example.com", false},
        {"a failed read above what is known", withAbout, false, false,
         QStringLiteral("Не удалось обновить профиль"), "error", true, true, "Пишу бэкенд",
         "boris@example.com", false},
        {"nothing to show", withoutAnything, false, false, std::nullopt, "", false, false, "", "",
         true},
        {"no person and no notice", std::nullopt, false, false, std::nullopt, "", false, false, "",
         "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto in = inputs(c.user);
        in.profileLoading = c.loading;
        in.profileGone = c.gone;
        in.profileError = c.error;
        model.setInputs(std::move(in));
        EXPECT_EQ(model.notice(), QString::fromUtf8(c.notice));
        EXPECT_EQ(model.noticeRetry(), c.retry);
        EXPECT_EQ(model.showPanel(), c.panel);
        EXPECT_EQ(model.aboutText(), QString::fromUtf8(c.about));
        EXPECT_EQ(model.emailText(), QString::fromUtf8(c.email));
        EXPECT_EQ(model.showEmpty(), c.empty);
    }
    // The table checks only the kind of notice; the wording is checked here. The inputs are
    // rebuilt between the two checks, so the loading flag is not still set when gone is tested.
    auto in = inputs();
    in.profileLoading = true;
    model.setInputs(std::move(in));
    EXPECT_EQ(model.noticeText(), QStringLiteral("Обновляем профиль…"));
    in = inputs();
    in.profileGone = true;
    model.setInputs(std::move(in));
    EXPECT_EQ(model.noticeText(),
              QStringLiteral("Этого человека больше нет в рабочем пространстве"));
}

TEST_F(DirectInfoScreen, TheHeaderIsCompactBelow520)
{
    // The two heights sit on either side of the limit: 519 is compact, and 520 itself already gets
    // the full sizes.
    const struct {
        double height;
        bool compact;
        double hero, avatar, dot;
    } cases[] = {{519, true, 176, 64, 12}, {520, false, 250, 88, 16}};
    // Set once, outside the loop: the window height reaches the model by its own setter and needs
    // no new inputs.
    model.setInputs(inputs());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.height);
        model.setWindowHeight(c.height);
        EXPECT_EQ(model.compact(), c.compact);
        EXPECT_EQ(model.heroHeight(), c.hero);
        EXPECT_EQ(model.avatarSize(), c.avatar);
        EXPECT_EQ(model.dotSize(), c.dot);
    }
}

// An action's result is an optional text. None means success and a blank one stays silent; a real
// text is shown as it is, and an exception is replaced by a general message.
TEST_F(DirectInfoScreen, AnActionsOutcomeIsAToastOnlyWhenItSaysWhy)
{
    const struct {
        const char *name;
        // std::function gives the lambdas, each of its own type, one common type so they can share
        // a table.
        std::function<QCoro::Task<std::optional<QString>>()> archive;
        const char *toast; // "" for none
    } cases[] = {
        {"success", [] { return resolvedWith(std::nullopt); }, ""},
        {"a blank text", [] { return resolvedWith(QStringLiteral("  ")); }, ""},
        {"a text", [] { return resolvedWith(QStringLiteral("Нет связи с сервером")); },
         "Нет связи с сервером"},
        {"a throw", [] { return throwingOutcome(); }, "Не удалось выполнить действие"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Toasts pile up over the cases, so each is measured against the count before it. The
        // third case goes from 0 to 1 and the fourth from 1 to 2.
        const int toasts = int(overlays.toasts().size());
        auto in = inputs();
        in.onArchive = c.archive;
        model.setInputs(std::move(in));
        more(DirectChatInfoModel::archiveChoice());
        EXPECT_TRUE(overlays.confirms().isEmpty()) << "archive asks nothing";
        if (*c.toast == '\0') {
            EXPECT_EQ(overlays.toasts().size(), toasts);
        } else {
            // ASSERT rather than EXPECT, because the next lines dereference lastToast() and need a
            // toast to be there.
            ASSERT_EQ(overlays.toasts().size(), toasts + 1);
            EXPECT_EQ(overlays.lastToast()->message, QString::fromUtf8(c.toast));
            EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Failure);
        }
        // The more action must come back after every outcome, a throw included; otherwise one
        // failed archive would leave it disabled.
        EXPECT_TRUE(model.moreEnabled());
    }
    ASSERT_FALSE(overlays.modals().isEmpty());
    EXPECT_EQ(overlays.modals().last().source, DirectChatInfoModel::moreSheetSource());
    EXPECT_EQ(overlays.modals().last().placement, PaneModalPlacement::Bottom);
}

TEST_F(DirectInfoScreen, DeleteRunsOnlyAfterUdalit)
{
    const struct {
        const char *name;
        std::optional<bool> answer; // none: dismissed
        int deletes;
    } cases[] = {{"Отмена", false, 0}, {"dismissed", std::nullopt, 0}, {"Удалить", true, 1}};
    model.setInputs(inputs());
    // Keeps the confirmation open until the test answers it, which leaves time to check its texts.
    overlays.holdAnswers(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so the expected number is that case's own. The last case,
        // "Удалить", leaves it at 1.
        deletes = 0;
        overlays.scriptModal(QVariant(DirectChatInfoModel::deleteChoice()));
        // Pending holds the running flow without blocking on it. Waiting for it directly would
        // never end, since the answer is given further down.
        Pending<> flow(model.more());
        ASSERT_TRUE(runUntil([&] { return overlays.openCount() == 1; }));
        const ConfirmRequest &asked = overlays.confirms().last();
        EXPECT_EQ(asked.title, QStringLiteral("Удалить чат?"));
        EXPECT_EQ(asked.message, QStringLiteral("Чат с «Борис Иванов» исчезнет из списка у обоих. "
                                                "Позже его можно снова открыть из Контактов."));
        EXPECT_EQ(asked.confirmLabel, QStringLiteral("Удалить"));
        EXPECT_EQ(asked.cancelLabel, QStringLiteral("Отмена"));
        EXPECT_TRUE(asked.destructive);
        // The three-way answer is split here: true and false press a button of the dialog, while
        // none closes it with an empty answer. Only true may lead to a delete.
        if (c.answer)
            overlays.answerConfirm(*c.answer);
        else
            overlays.answerModal(std::nullopt);
        ASSERT_TRUE(flow.waitDone());
        EXPECT_EQ(deletes, c.deletes);
    }
    // A dismissed sheet runs nothing.
    Pending<> dismissed(model.more());
    // No choice is scripted this time, so the one open overlay is the sheet itself rather than the
    // confirmation.
    ASSERT_TRUE(runUntil([&] { return overlays.openCount() == 1; }));
    overlays.answerModal(std::nullopt);
    ASSERT_TRUE(dismissed.waitDone());
    // The 1 is the delete confirmed in the last case above; the dismissed sheet must add neither
    // an archive nor a delete.
    EXPECT_EQ(archives + deletes, 1);
}

TEST_F(DirectInfoScreen, ASecondArchiveCannotStartWhileOneRuns)
{
    Completer<std::optional<QString>> done;
    auto in = inputs();
    // Counts before it suspends, so archives == 1 tells the test that the action has started and
    // is still unfinished.
    in.onArchive = [this, done] { ++archives; return heldOutcome(done); };
    model.setInputs(std::move(in));
    overlays.scriptModal(QVariant(DirectChatInfoModel::archiveChoice()));
    Pending<> first(model.more());
    ASSERT_TRUE(runUntil([&] { return archives == 1; }));
    EXPECT_FALSE(model.moreEnabled());
    // The more action does nothing meanwhile, and a rebuild keeps it disabled.
    model.showMore();
    // The new inputs carry an onArchive that would succeed at once. The model must still stay
    // busy, because the first archive is the one it is waiting for.
    model.setInputs(inputs());
    drainEventLoop();
    EXPECT_FALSE(model.moreEnabled());
    // Just the first call's sheet was opened; showMore() during the run added none.
    EXPECT_EQ(overlays.modals().size(), 1);
    // Finishing with a text shows that the first run still reports its outcome after the inputs
    // were replaced: one toast, and the more action is enabled again.
    done.complete(QStringLiteral("Не удалось архивировать"));
    ASSERT_TRUE(first.waitDone());
    EXPECT_TRUE(model.moreEnabled());
    EXPECT_EQ(overlays.toasts().size(), 1);
}

TEST_F(DirectInfoScreen, AResultAfterTheScreenWentShowsNothing)
{
    Completer<std::optional<QString>> done;
    auto in = inputs();
    in.onArchive = [done] { return heldOutcome(done); };
    model.setInputs(std::move(in));
    overlays.scriptModal(QVariant(DirectChatInfoModel::archiveChoice()));
    Pending<> flow(model.more());
    // Lets the flow get as far as the held archive, so that dispose() falls in the middle of the
    // action and not before it.
    drainEventLoop();
    model.dispose();
    // This text would normally become a toast. After dispose() the flow must still run to its end,
    // which waitDone() checks, but without showing it.
    done.complete(QStringLiteral("Не удалось архивировать"));
    ASSERT_TRUE(flow.waitDone());
    EXPECT_TRUE(overlays.toasts().isEmpty());
}

TEST_F(DirectInfoScreen, TheSoundTileFollowsMuted)
{
    int toggles = 0;
    auto in = inputs();
    in.onToggleMute = [&toggles] { ++toggles; };
    // Passed as a copy, because in is changed and used again below.
    model.setInputs(in);
    EXPECT_EQ(model.soundLabel(), QStringLiteral("Выключить звук"));
    model.toggleMute();
    EXPECT_EQ(toggles, 1);
    // The test plays the owner here: toggleMute() reports the tap through onToggleMute, and the
    // muted state comes in with the next inputs.
    in.muted = true;
    model.setInputs(in);
    EXPECT_EQ(model.soundLabel(), QStringLiteral("Включить звук"));
}

// --- over the home's direct pane and the loopback server

struct DirectInfoOverThePane : HomeFixture {
    // Declared before the model that is bound to it, so it is also destroyed after it.
    std::unique_ptr<DirectInfoPaneViewModel> pane;
    std::unique_ptr<DirectChatInfoModel> model;
    int closed = 0;

    // Signs in and builds the screen as the home would. It returns void because ASSERT_TRUE can
    // only be used in such a function.
    void open()
    {
        // The server's data is seeded before signing in and loading the directory, so the first
        // read already links u2 to chat d1 and carries the about text.
        h.usersState.user(QStringLiteral("u2"))->operator[]("directChatId") = "d1";
        (*h.usersState.user(QStringLiteral("u2")))["about"] = "Пишу бэкенд";
        signInLive();
        test::waitFor(h.app->directory().load());
        InfoPaneActions actions;
        actions.close = [this] { ++closed; };
        pane = std::make_unique<DirectInfoPaneViewModel>(h.app->infoPaneServices(overlays, pages),
                                                         row(d1()), std::move(actions));
        pane->show();
        model = std::make_unique<DirectChatInfoModel>(
            overlays, &pages, h.clock, [](QString, QString) -> QCoro::Task<> { co_return; });
        bindDirectChatInfo(*model, *pane);
        // Waits for the pane's first load and refresh to end, so the tests start from settled data
        // and not from a loading notice.
        ASSERT_TRUE(runUntil([&] { return !pane->loading() && !pane->refreshing(); }));
    }
    // The model is disposed first, since it is bound to the pane, and the loop is drained while
    // both objects still exist so that late callbacks find them. The null checks cover a test that
    // stopped before open() had built them.
    ~DirectInfoOverThePane() override
    {
        if (model)
            model->dispose();
        if (pane)
            pane->dispose();
        drainEventLoop();
    }
};

TEST_F(DirectInfoOverThePane, ShowsThePersonAndMutesFromTheSoundTile)
{
    open();
    EXPECT_EQ(model->name(), QStringLiteral("Борис"));
    EXPECT_EQ(model->aboutText(), QStringLiteral("Пишу бэкенд"));
    EXPECT_TRUE(model->hasUser());
    EXPECT_EQ(model->soundLabel(), QStringLiteral("Выключить звук"));
    model->toggleMute();
    // Waits for both ends: the model reads as muted, and the server's chat lists the signed-in
    // user in mutedBy. A change that stayed on the screen would not pass.
    ASSERT_TRUE(runUntil([&] {
        return model->muted() && h.chatsState.chat(d1())->mutedBy.contains(h.ann);
    }));
    EXPECT_EQ(model->soundLabel(), QStringLiteral("Включить звук"));
    // The call has to travel from the model through the binding and the pane to the close action
    // given in open().
    model->close();
    EXPECT_EQ(closed, 1);
}

TEST_F(DirectInfoOverThePane, ALostChatClosesTheDeleteDialogAndItsAnswerRunsNothing)
{
    open();
    // Puts a page above the screen, so the depth of 0 checked later means something was really
    // closed. The push is started without waiting for it.
    spawn(pages.push(PageRequest{QUrl(QStringLiteral("qrc:/viewer.qml")), {},
                                 QStringLiteral("viewer")}));
    overlays.holdAnswers(true);
    overlays.scriptModal(QVariant(DirectChatInfoModel::deleteChoice()));
    Pending<> flow(model->more());
    ASSERT_TRUE(runUntil([&] { return overlays.openCount() == 1; }));
    ASSERT_EQ(overlays.confirms().size(), 1);

    // The chat is lost while the delete confirmation is still open. Nobody answers it, so the flow
    // can end only because the overlays are dismissed.
    pane->attachments()->lost();
    ASSERT_TRUE(flow.waitDone());
    EXPECT_EQ(overlays.dismissAllCount(), 1);
    EXPECT_EQ(overlays.openCount(), 0);
    EXPECT_EQ(pages.depth(), 0) << "pages above the screen closed";
    // Gives a wrongly sent request time to reach the server before the count; without it, zero
    // could simply mean too early.
    drainEventLoop();
    EXPECT_EQ(h.server.requestCount(QStringLiteral("/v1/chats/d1"), "DELETE"), 0);
}

TEST_F(DirectInfoOverThePane, ArchivingFromTheSheetHidesTheChat)
{
    open();
    overlays.scriptModal(QVariant(DirectChatInfoModel::archiveChoice()));
    test::waitFor(model->more());
    // The end of the sheet's flow is not taken as proof that the list has changed, so the chat's
    // disappearance is awaited separately.
    ASSERT_TRUE(runUntil([&] { return !chats().contains(d1()); }));
    EXPECT_TRUE(overlays.toasts().isEmpty());
}

} // namespace
} // namespace quillora::test
