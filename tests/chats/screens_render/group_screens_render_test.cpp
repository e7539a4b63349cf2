// The group information screen and its dialogs drawn in both themes over real stores on the
// loopback server: the tabs (wide and narrow), the cards, loading and failure, the "ещё" menu,
// the members tab, the add dialog (picker, the 100-pick limit, the guests side, narrow), all
// members filtered, the edit form after an upload and after a refusal, and the guest invites
// (list, closed, the create sheet).

#include "../../ui/kit/kit_render_support.h"
#include "../../ui/kit/render_input.h"
#include "api_fixture.h"
#include "core/async/spawn.h"
#include "fake_server_chats.h"
#include "features/chats/data/chat_attachment_store.h"
#include "features/chats/data/group_store.h"
#include "features/chats/data/http_chats_api.h"
#include "features/chats/presentation/add_members_view_model.h"
#include "features/chats/presentation/all_members_view_model.h"
#include "features/chats/presentation/edit_channel_view_model.h"
#include "features/chats/presentation/group_info_rules.h"
#include "features/chats/presentation/group_info_view_model.h"
#include "features/chats/presentation/guest_invites_view_model.h"
#include "features/workspace/data/workspace_invites_store.h"
#include "recording_text_clipboard.h"
#include "render_harness.h"
#include "stores_fixture.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/qml_types/app_theme.h"
#include "ui/kit/qml_types/ui_kit.h"

#include <QAccessible>
#include <QColor>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace quillora;
using namespace quillora::test;

namespace {

// Renders the group information screen and its dialogs through RenderHarness and checks the items
// it finds by key. The fixture fills the fake server with three groups; world() builds the stores
// and the view model for one of them, and shoot() draws the screen once per theme. In shoot(),
// `prepare` acts on the live scene, such as opening a dialog or changing the tab, pending work is
// then drained and laid out, and `inspect` reads the result. The keyboard test and the guest
// invites test call the harness directly. The tests skip themselves in the OpenGL run.
QString groupFixture(const char *name)
{
    return QStringLiteral(QUILLORA_GROUP_TEST_QML_DIR "/") + QLatin1String(name);
}

QString shotName(const QString &base, const Themed &theme)
{
    // The theme is part of the name so that the second theme's picture does not replace the first.
    return pictureName(QStringLiteral("%1-%2").arg(base, QLatin1String(theme.name)));
}

bool visibleIn(QQuickItem &root, const char *key)
{
    // A missing item counts as not visible, so an EXPECT_FALSE passes both for a hidden item and
    // for one that was not created.
    QQuickItem *item = findItem(root, key);
    return item && item->isVisible();
}

QString accessibleName(QQuickItem *item)
{
    // A null item or one without an accessible interface gives an empty name, so a comparison
    // fails instead of crashing.
    QAccessibleInterface *face = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return face ? face->text(QAccessible::Name) : QString();
}

WorkspaceUser person(const QString &id, const QString &name, const char *presence)
{
    // Built through fromJson(), so the presence word is parsed by the same code that reads users
    // from JSON.
    return WorkspaceUser::fromJson(Json{{"id", toStd(id)}, {"displayName", toStd(name)},
                                        {"presence", {{"status", presence}}}});
}

BotRecord bot(const char *id, const char *name, int scopes)
{
    Json list = Json::array();
    // The number sets how many scopes the bot has: 3 gives scope0, scope1 and scope2. The null
    // revokedAt marks the bot as not revoked.
    for (int i = 0; i < scopes; ++i)
        list.push_back("scope" + std::to_string(i));
    return BotRecord::fromJson(Json{{"id", id}, {"name", name}, {"scopes", list}, {"revokedAt", nullptr}});
}

// Answers every pick with the same outcome.
class FixedUploader final : public AvatarUploader {
public:
    explicit FixedUploader(AvatarUpload answer) : m_answer(std::move(answer)) {}
    QCoro::Task<std::optional<AvatarUpload>> pickAndUpload(Frame, Progress) override
    {
        // The stored answer is copied, so a second pick gets the same outcome. The frame and
        // progress arguments are not used.
        std::optional<AvatarUpload> answer = m_answer;
        co_return answer;
    }

private:
    AvatarUpload m_answer;
};

// Fields are initialised in the order they are written and destroyed in reverse: the chat routes
// are installed before the API client is built on the server's address, and the harness, declared
// last, is the first to go.
class GroupScreensRender : public ApiFixture {
protected:
    FakeChatsState &chats = installChatsRoutes(server, clock);
    HttpChatsApi api{server.baseUrl(), client, clock};
    std::unique_ptr<RealtimeConnection> realtime = idleConnection(clock);
    std::shared_ptr<RecordingTextClipboard> clipboard = std::make_shared<RecordingTextClipboard>();
    RenderHarness harness;

    GroupScreensRender()
    {
        // Six members, with u1 as the viewer. The id "g1" is a person here, the one guest, marked
        // by the last value; the group itself is "grp".
        QList<FakeChatMember> members{{"u1", "Анна Смирнова", "owner"},
                                      {"u2", "Борис Иванов", "admin"},
                                      {"u3", "Вера Кузнецова"},
                                      {"u4", "Глеб Орлов"},
                                      {"u5", "Дарья Морозова"},
                                      {"g1", "Ирина Гостева", "member", true}};
        FakeChatRecord &group = chats.addChat("grp", "group", "Дизайн-ревью", members);
        // The description takes part in the header's height, which the tabs test compares with a
        // fixed number.
        group.description =
            QStringLiteral("Разбираем макеты по четвергам. Приносите вопросы и черновики.");
        // An invite without an address is a link; the next one, with an address, is bound to it.
        // The guest pictures show both.
        Json &link = chats.addInvite("grp", "inv-link");
        link["label"] = "Для подрядчиков";
        chats.addInvite("grp", "inv-mail", "partner@studio.example");
        QList<FakeChatMember> many{{"u1", "Анна Смирнова", "owner"}};
        // Members 2 to 57 are 56 people; with the owner and Маша the group has 58. Two-digit
        // numbers matter for the filter test: "Участник 1" then fits 10 to 19 and not "Участник
        // 01" or the like.
        for (int i = 2; i <= 57; ++i)
            many.append(FakeChatMember{QStringLiteral("m%1").arg(i),
                                       QStringLiteral("Участник %1").arg(i, 2, 10, QChar(u'0'))});
        many.append(FakeChatMember{"x1", "Маша Белова"});
        chats.addChat("big", "group", "Большая", many);
        // Every fourth member a guest, more of them than one screen holds: the members tab
        // recycles its rows.
        QList<FakeChatMember> mixed{{"u1", "Анна Смирнова", "owner"}};
        // k04, k08 and so on up to k40 are guests, ten of the 39. The recycling test repeats the
        // same `i % 4` rule, so the two must change together.
        for (int i = 2; i <= 40; ++i)
            mixed.append(FakeChatMember{QStringLiteral("k%1").arg(i, 2, 10, QChar(u'0')),
                                        QStringLiteral("Участник %1").arg(i, 2, 10, QChar(u'0')),
                                        QStringLiteral("member"), i % 4 == 0});
        chats.addChat("mixed", "group", "Смешанная", mixed);
    }
    ~GroupScreensRender() override
    {
        // The connection is disposed and the queue drained while the server and client of the base
        // fixture still exist.
        realtime->dispose();
        drain();
    }

    std::function<std::optional<QString>()> tokens()
    {
        // The token is read from the fixture at each call, not copied when the function is made.
        // The function holds `this` and so must not outlive the fixture.
        return [this] { return std::optional<QString>(token); };
    }

    // Everything one drawn screen needs, kept together because the view model is given raw
    // pointers to the store, the attachments and the uploader.
    struct World {
        std::unique_ptr<GroupStore> store;
        std::unique_ptr<ChatAttachmentStore> attachments;
        std::unique_ptr<GroupInfoViewModel> screen;
        std::unique_ptr<AvatarUploader> uploader;
        ~World()
        {
            // The screen goes first, while the objects it points to are still alive; only then are
            // the attachments and the store disposed. Each part is checked because some pictures
            // are made without it.
            if (screen)
                screen->dispose();
            screen.reset();
            if (attachments)
                attachments->dispose();
            if (store)
                store->dispose();
        }
    };

    struct Options {
        QString chatId = QStringLiteral("grp");
        // Decides whether an attachment store is built. Without one the screen shows cards instead
        // of tabs.
        bool tabbed = true;
        // False skips the awaited load, for pictures of the loading and failed states.
        bool load = true;
        // Further colleagues for the add dialog, needed to go past its limit of 100 picks.
        int extraPeople = 0;
        // The outcome that each photo pick will have; left empty, the screen gets no uploader.
        std::optional<AvatarUpload> upload;
    };

    std::unique_ptr<World> world(Overlays &overlays, const Options &options)
    {
        auto w = std::make_unique<World>();
        // "u1" is the viewer, which makes the viewer the owner in each of the seeded groups.
        w->store = std::make_unique<GroupStore>(api, options.chatId, QStringLiteral("u1"), [] {},
                                                []() -> QCoro::Task<> { co_return; }, *realtime,
                                                tokens());
        if (options.tabbed)
            w->attachments = std::make_unique<ChatAttachmentStore>(
                options.chatId, api, [] {}, []() -> QCoro::Task<> { co_return; }, *realtime,
                tokens());
        if (options.upload)
            w->uploader = std::make_unique<FixedUploader>(*options.upload);
        w->screen = std::make_unique<GroupInfoViewModel>(GroupInfoServices{
            .overlays = overlays,
            .clock = clock,
            .clipboard = clipboard,
            .openPhoto = {},
            .openProfile = {},
            .framePhoto = {},
        });
        GroupInfoInputs in;
        in.store = w->store.get();
        // Null when the options are not tabbed; this is how the screen learns which layout to use.
        in.attachments = w->attachments.get();
        GroupStore *store = w->store.get();
        // Makes a new invite store on request and gives it the caller's object as its QObject
        // parent. The raw store pointer it captures stays valid as long as the World does.
        in.createGuestInvites = [this, store](QObject *owner) {
            return new WorkspaceInvitesStore(api.invitesOf(store->chatId()),
                                             []() -> QCoro::Task<> { co_return; }, *realtime,
                                             tokens(), clock, owner);
        };
        // None of these four is a member of "grp", so the add dialog can offer them; each has a
        // different presence.
        in.users = {person("u6", "Евгений Петров", "online"), person("u7", "Жанна Лебедева", "away"),
                    person("u8", "Зоя Соколова", "offline"), person("u9", "Илья Новиков", "busy")};
        // Numbers are padded to three digits, so 120 extra people are named "Коллега 000" to
        // "Коллега 119", with ids p0 to p119.
        for (int i = 0; i < options.extraPeople; ++i)
            in.users.push_back(person(QStringLiteral("p%1").arg(i),
                                      QStringLiteral("Коллега %1").arg(i, 3, 10, QChar(u'0')),
                                      "offline"));
        in.bots = {bot("b1", "Сборщик", 3), bot("b2", "Дайджест", 1)};
        // Presence for the members of "grp" other than the viewer and the guest. The members tab
        // test relies on u3 being away.
        const std::vector<WorkspaceUser> directory{person("u2", "Борис Иванов", "online"),
                                                   person("u3", "Вера Кузнецова", "away"),
                                                   person("u4", "Глеб Орлов", "busy"),
                                                   person("u5", "Дарья Морозова", "offline")};
        // The list is captured by value because the screen asks long after this function has
        // returned. An id that is not in it gives no user.
        in.userOf = [directory](const QString &id) -> std::optional<WorkspaceUser> {
            for (const WorkspaceUser &user : directory) {
                if (user.id == id)
                    return user;
            }
            return std::nullopt;
        };
        in.uploader = w->uploader.get();
        // The inputs are handed over once they are complete, since the call moves them into the
        // screen.
        w->screen->setInputs(std::move(in));
        if (options.load) {
            // Awaited here so that the first frame already shows the group.
            test::waitFor(w->store->load());
            EXPECT_EQ(w->store->phase(), GroupPhase::ready);
        }
        return w;
    }

    // Draws the screen in both themes; `prepare` runs once it is in its window (it may open
    // an overlay), `inspect` after the frame.
    void shoot(const QString &name, QSize size, const Options &options,
               const std::function<void(QQuickItem &, GroupInfoViewModel &, OverlayHost &)> &prepare,
               const std::function<void(QQuickItem &, GroupInfoViewModel &)> &inspect = {})
    {
        // Each theme gets new overlays and a new World, so picks, open dialogs and failures of the
        // first pass do not reach the second. The server is shared: a fault meant for both passes
        // has to be armed twice.
        for (const Themed &theme : kThemes) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(name, QLatin1String(theme.name)).toStdString());
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            InstalledOverlays overlays(harness);
            std::unique_ptr<World> w = world(overlays.host, options);
            const RenderResult result = harness.render(
                groupFixture("GroupInfoFixture.qml"),
                {.size = size,
                 .initialProperties = {{QStringLiteral("model"),
                                        QVariant::fromValue<QObject *>(w->screen.get())}},
                 .screenshotName = shotName(name, theme),
                 .prepare = [&](QQuickItem &root) {
                     // Comes before `prepare`, which may open an overlay, so that it already
                     // applies when the overlay appears.
                     stillOverlays(root);
                     polishAll(root);
                     if (prepare)
                         prepare(root, *w->screen, overlays.host);
                     // Lets what `prepare` started arrive, then lays the items out again, so that
                     // the frame and `inspect` see the final geometry.
                     drain();
                     polishAll(root);
                 },
                 .inspect = [&](QQuickItem &root) {
                     if (inspect)
                         inspect(root, *w->screen);
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            // Commands still waiting for a dialog's answer finish here, while their view model is
            // alive. At the end of the pass the World is destroyed before the overlays, being
            // declared after them.
            overlays.host.dismissAll();
            drain();
        }
    }

    static void waitForOverlay(QQuickItem &root, const char *key)
    {
        // Dialogs open asynchronously, so the item is waited for. A failed ASSERT ends only this
        // helper, which is why callers check the dialog's model for null.
        ASSERT_TRUE(runUntil([&] { return findItem(root, key) != nullptr; })) << key;
        drain();
        polishAll(root);
    }
    static void selectTab(QQuickItem &root, int index)
    {
        QQuickItem *screen = findItem(root, "group-info");
        ASSERT_NE(screen, nullptr);
        // Sets the property directly instead of clicking; the draining and layout after it let the
        // new page appear before it is read.
        screen->setProperty("currentTab", index);
        drain();
        polishAll(root);
    }
    // Gives the view model behind an open dialog, or null if the dialog is absent or its model is
    // of another type.
    template<typename T>
    static T *dialogModel(QQuickItem &root, const char *key)
    {
        QQuickItem *dialog = findItem(root, key);
        return dialog ? qobject_cast<T *>(dialog->property("model").value<QObject *>()) : nullptr;
    }
};

TEST_F(GroupScreensRender, TheTabsWideAndNarrow)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    // Shared by the wide and the narrow picture, so each check has to hold at 1280 and at 480
    // pixels.
    const auto inspect = [](QQuickItem &root, GroupInfoViewModel &) {
        QQuickItem *header = findItem(root, "group-info-header");
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->height(), 268) << "described";
        QQuickItem *actions = findItem(root, "group-info-actions");
        // The row of actions has a largest width of 790 and stays centred within a pixel: around
        // 640 in the wide window and around 240 in the narrow one.
        EXPECT_LE(actions->width(), 790);
        EXPECT_NEAR(sceneRect(actions).center().x(), root.width() / 2.0, 1);
        EXPECT_EQ(accessibleName(findItem(root, "group-info-back")), QStringLiteral("Назад"));
        EXPECT_EQ(accessibleName(findItem(root, "group-info-edit")),
                  QStringLiteral("Редактировать группу"));
        for (const char *key : {"group-info-mute", "group-info-search", "group-info-more"})
            EXPECT_TRUE(visibleIn(root, key)) << key;
        EXPECT_EQ(accessibleName(findItem(root, "group-info-more")), QStringLiteral("ещё"));
        EXPECT_TRUE(visibleIn(root, "group-info-gazebo-page"));
    };
    shoot(QStringLiteral("group-info-tabs"), QSize(1280, 720), {}, {}, inspect);
    shoot(QStringLiteral("group-info-tabs-compact"), QSize(480, 800), {}, {}, inspect);
}

TEST_F(GroupScreensRender, TheKeyboardWalksTheScreen)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    // This test does not go through shoot(), so it sets the theme, the overlays and the World
    // itself, for one theme.
    AppTheme::forEngine(harness.engine())->showBrightness(Brightness::Light);
    InstalledOverlays overlays(harness);
    std::unique_ptr<World> w = world(overlays.host, {});
    int backs = 0;
    // The inputs are read back, changed and set again, so the store, the people and the bots stay
    // as world() gave them.
    GroupInfoInputs in = w->screen->inputs();
    in.onBack = [&backs] { ++backs; };
    w->screen->setInputs(std::move(in));
    const RenderResult result = harness.render(
        groupFixture("GroupInfoFixture.qml"),
        {.size = QSize(1280, 720),
         .initialProperties = {{QStringLiteral("model"), QVariant::fromValue<QObject *>(w->screen.get())}},
         .screenshotName = QStringLiteral("group-info-keyboard.png"),
         .inspect = [&](QQuickItem &root) {
             QQuickWindow &window = *root.window();
             window.show();
             // The window has to be on screen before focus is moved and keys are sent to it.
             ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
             // Starting from the back button makes the first Tab land on the edit button. Five
             // presses then walk the list in order and end on the tab bar.
             findItem(root, "group-info-back")->forceActiveFocus(Qt::TabFocusReason);
             for (const char *key : {"group-info-edit", "group-info-mute", "group-info-search",
                                     "group-info-more", "group-info-tabs"}) {
                 SCOPED_TRACE(key);
                 sendKey(window, Qt::Key_Tab);
                 EXPECT_TRUE(findItem(root, key)->hasActiveFocus());
             }
             // The focus is now on the tab bar, so the arrows move the current tab from 0 to 1 and
             // back.
             sendKey(window, Qt::Key_Right);
             EXPECT_EQ(findItem(root, "group-info")->property("currentTab").toInt(), 1);
             sendKey(window, Qt::Key_Left);
             EXPECT_EQ(findItem(root, "group-info")->property("currentTab").toInt(), 0);
             // Escape must do the same as the back button: one call of onBack.
             sendKey(window, Qt::Key_Escape);
             EXPECT_EQ(backs, 1);
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}

TEST_F(GroupScreensRender, TheCardsLoadingAndFailure)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    Options cards;
    // No attachment store, therefore the card layout: a members card and the settings, but no row
    // of actions.
    cards.tabbed = false;
    shoot(QStringLiteral("group-info-cards"), QSize(1280, 720), cards, {},
          [](QQuickItem &root, GroupInfoViewModel &) {
              EXPECT_TRUE(visibleIn(root, "group-members-card"));
              EXPECT_TRUE(visibleIn(root, "members-card-all")) << "six members";
              EXPECT_TRUE(visibleIn(root, "group-settings-delete"));
              EXPECT_FALSE(visibleIn(root, "group-info-actions"));
          });
    Options loading;
    loading.load = false;
    // The held answer keeps the group from arriving in both passes, so each picture shows the
    // loading state.
    server.hold(QStringLiteral("/v1/chats/grp"));
    shoot(QStringLiteral("group-info-loading"), QSize(1280, 720), loading, {},
          [](QQuickItem &root, GroupInfoViewModel &screen) {
              EXPECT_TRUE(visibleIn(root, "group-info-loading"));
              // Until the group is loaded its own title is unknown and a general one stands in.
              EXPECT_EQ(screen.title(), QStringLiteral("Информация о группе"));
          });
    // The held requests are let go and finished before the failures are armed, so they cannot use
    // one up.
    server.release();
    drain();
    // Two failures, one for each theme, because shoot() builds a new store in each pass. The
    // `loading` options are used again since world() would otherwise expect the load to succeed.
    server.failNext(QStringLiteral("/v1/chats/grp"), 404, QStringLiteral("group_command_not_allowed"), 2);
    shoot(QStringLiteral("group-info-failed"), QSize(1280, 720), loading,
          [](QQuickItem &, GroupInfoViewModel &screen, OverlayHost &) {
              // Waiting here makes the frame show the failure and not the loading that comes
              // before it.
              ASSERT_TRUE(runUntil([&] { return screen.body() == QStringLiteral("failed"); }));
          },
          [](QQuickItem &root, GroupInfoViewModel &) {
              EXPECT_TRUE(visibleIn(root, "group-info-failed"));
              EXPECT_TRUE(visibleIn(root, "group-info-retry"));
          });
}

TEST_F(GroupScreensRender, TheMoreMenuAndTheMembersTab)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    shoot(QStringLiteral("group-info-more-menu"), QSize(1280, 720), {},
          [](QQuickItem &root, GroupInfoViewModel &screen, OverlayHost &) {
              QQuickItem *more = findItem(root, "group-info-more");
              // The middle of the button's lower edge in scene coordinates, the point handed to
              // the menu.
              const QPointF at = more->mapToScene(QPointF(more->width() / 2, more->height()));
              screen.showMore(at.x(), at.y());
              ASSERT_TRUE(runUntil([&] { return findItem(root, "popup-menu") != nullptr; }));
              drain();
          });
    // The visible text `text` at or under `item`.
    const auto textOf = [](QQuickItem *item, const QString &text) {
        QQuickItem *found = nullptr;
        // A std::function, because the lambda calls itself. Only the first match is kept, though
        // the walk still visits the remaining items. The class is compared by name, so no private
        // Qt header is needed.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            if (!found && at->inherits("QQuickText") && at->isVisible() && at->property("text").toString() == text)
                found = at;
            for (QQuickItem *child : at->childItems())
                walk(child);
        };
        if (item)
            walk(item);
        return found;
    };
    shoot(QStringLiteral("group-members-tab"), QSize(1280, 720), {},
          [](QQuickItem &root, GroupInfoViewModel &, OverlayHost &) { selectTab(root, 1); },
          [&](QQuickItem &root, GroupInfoViewModel &) {
              // In the theme shown: the role line in the accent for an admin and muted for a
              // member, the status dot in the colour of the directory's presence.
              const AppColorPalette &colors = AppTheme::forEngine(harness.engine())->colors();
              QQuickItem *adminRole = textOf(findItem(root, "member-u2"), memberRoleLabel(QStringLiteral("admin")));
              QQuickItem *memberRole = textOf(findItem(root, "member-u3"), memberRoleLabel(QStringLiteral("member")));
              ASSERT_NE(adminRole, nullptr);
              ASSERT_NE(memberRole, nullptr);
              EXPECT_EQ(adminRole->property("color").value<QColor>(), colors.accent);
              EXPECT_EQ(memberRole->property("color").value<QColor>(), colors.textMuted());
              // Searched under the row of u3, since other rows can have an item with the same
              // name.
              QQuickItem *away = findIn(findItem(root, "member-u3"), QStringLiteral("avatar-status"));
              ASSERT_NE(away, nullptr);
              // u3 is away in the directory given by world(), and away is drawn in the warning
              // colour.
              EXPECT_EQ(away->property("color").value<QColor>(), colors.warning);
              EXPECT_TRUE(visibleIn(root, "add-members"));
              EXPECT_TRUE(visibleIn(root, "member-u2"));
              EXPECT_TRUE(visibleIn(root, "member-guest-g1"));
              // The shared guest mark: "Гость" on the 18 px pill.
              QQuickItem *guest = findItem(root, "member-guest-g1");
              EXPECT_EQ(guest->property("label").toString(), QStringLiteral("Гость"));
              EXPECT_EQ(guest->height(), 18);
              EXPECT_EQ(accessibleName(guest), QStringLiteral("Гость"));
              EXPECT_FALSE(visibleIn(root, "member-actions-u1")) << "own row";
              EXPECT_TRUE(visibleIn(root, "member-actions-u2"));
              // The row is read out as the name and the role together, so a screen reader user
              // hears both at once.
              EXPECT_EQ(accessibleName(findItem(root, "member-u2")),
                        QStringLiteral("Борис Иванов, Администратор"));
              EXPECT_EQ(accessibleName(findItem(root, "member-actions-u2")), QStringLiteral("Действия"));
              EXPECT_EQ(accessibleName(findItem(root, "add-members")),
                        QStringLiteral("Добавить участников"));
          });
}

TEST_F(GroupScreensRender, ARecycledMemberRowNamesItsGuestMarkAfterItsMember)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    Options mixed;
    mixed.chatId = QStringLiteral("mixed");
    shoot(QStringLiteral("group-members-recycled"), QSize(1280, 720), mixed,
          [](QQuickItem &root, GroupInfoViewModel &, OverlayHost &) {
              selectTab(root, 1);
              QQuickItem *list = findItem(root, "group-members-tab");
              ASSERT_NE(list, nullptr);
              // To the end at once: the rows that showed the first members (and made their
              // guest marks) show the last ones.
              list->setProperty("contentY", list->property("originY").toDouble()
                                                + list->property("contentHeight").toDouble()
                                                - list->height());
              drain();
              polishAll(root);
          },
          [](QQuickItem &root, GroupInfoViewModel &) {
              QQuickItem *list = findItem(root, "group-members-tab");
              ASSERT_NE(list, nullptr);
              // Every row shown, its guest mark shown and named after its member exactly when
              // the member is a guest.
              int guestsShown = 0;
              for (int i = 2; i <= 40; ++i) {
                  const QString id = QStringLiteral("k%1").arg(i, 2, 10, QChar(u'0'));
                  SCOPED_TRACE(id.toStdString());
                  QQuickItem *row = findItem(root, qPrintable(QStringLiteral("member-") + id));
                  // Rows that were not created for the current position, or that are hidden, are
                  // passed over.
                  if (!row || !row->isVisible())
                      continue;
                  QQuickItem *mark = findIn(row, QStringLiteral("member-guest-") + id);
                  if (i % 4 == 0) {
                      ASSERT_NE(mark, nullptr);
                      EXPECT_TRUE(mark->isVisible());
                      ++guestsShown;
                  } else {
                      // A reused row may keep the mark of an earlier guest, so for a plain member
                      // a hidden mark is as good as none.
                      EXPECT_TRUE(mark == nullptr || !mark->isVisible());
                  }
              }
              // The last member in view proves that the list was scrolled; the count below keeps
              // the loop from passing with no guest row on screen.
              EXPECT_TRUE(visibleIn(root, "member-k40"));
              EXPECT_GE(guestsShown, 2);
              // A shown mark is always named after the member of its own row.
              std::function<void(QQuickItem *, const QString &)> walk = [&](QQuickItem *at, QString rowId) {
                  const QString name = at->objectName();
                  if (name.startsWith(u"member-guest-")) {
                      // "member-guest-" has 13 characters and "member-" has 7, so
                      // "member-guest-k36" and "member-k36" both give "k36". A mark that kept the
                      // name of the member shown before would differ here.
                      if (at->isVisible())
                          EXPECT_EQ(name.mid(13), rowId) << qPrintable(name);
                  } else if (name.startsWith(u"member-") && !name.startsWith(u"member-avatar-")
                             && !name.startsWith(u"member-actions-")) {
                      rowId = name.mid(7);
                  }
                  for (QQuickItem *child : at->childItems())
                      walk(child, rowId);
              };
              walk(list, QString());
          });
}

TEST_F(GroupScreensRender, TheAddDialog)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    const auto openAdd = [](QQuickItem &root, GroupInfoViewModel &screen, OverlayHost &) {
        // add() returns before the dialog is there, hence the wait. One person and one bot are
        // then picked so that the picture shows both kinds of choice.
        screen.add();
        waitForOverlay(root, "add-members-dialog");
        auto *dialog = dialogModel<AddMembersViewModel>(root, "add-members-dialog");
        ASSERT_NE(dialog, nullptr);
        dialog->toggle(QStringLiteral("u6"));
        dialog->toggle(QStringLiteral("b1"));
        drain();
        polishAll(root);
    };
    // Used for both widths: the chip for u6 shows that the pick reached the dialog.
    const auto inspect = [](QQuickItem &root, GroupInfoViewModel &) {
        EXPECT_TRUE(visibleIn(root, "members-source-mine"));
        EXPECT_TRUE(visibleIn(root, "add-members-search"));
        EXPECT_TRUE(visibleIn(root, "chip-u6"));
        EXPECT_EQ(accessibleName(findItem(root, "add-members-confirm")), QStringLiteral("Добавить"));
    };
    shoot(QStringLiteral("add-members-picker"), QSize(1280, 720), {}, openAdd, inspect);
    shoot(QStringLiteral("add-members-picker-compact"), QSize(480, 800), {}, openAdd, inspect);

    Options crowd;
    // With 120 extra people, 100 can be picked and some are still left to be refused.
    crowd.extraPeople = 120;
    shoot(QStringLiteral("add-members-limit"), QSize(1280, 720), crowd,
          [](QQuickItem &root, GroupInfoViewModel &screen, OverlayHost &) {
              screen.add();
              waitForOverlay(root, "add-members-dialog");
              auto *dialog = dialogModel<AddMembersViewModel>(root, "add-members-dialog");
              ASSERT_NE(dialog, nullptr);
              // Picks p0 to p99, which fills the limit exactly.
              for (int i = 0; i < 100; ++i)
                  dialog->toggle(QStringLiteral("p%1").arg(i));
              // With three-digit names this query fits "Коллега 100" to "Коллега 119", people who
              // were not picked, so the rows in view are those the limit blocks.
              dialog->setQuery(QStringLiteral("Коллега 1"));
              drain();
              polishAll(root);
          },
          [](QQuickItem &root, GroupInfoViewModel &) {
              // p100 would be the 101st pick; its row is dimmed to 0.45.
              QQuickItem *dimmed = findItem(root, "candidate-p100");
              ASSERT_NE(dimmed, nullptr);
              EXPECT_DOUBLE_EQ(dimmed->opacity(), 0.45);
          });
    shoot(QStringLiteral("add-members-guests"), QSize(1280, 720), {},
          [](QQuickItem &root, GroupInfoViewModel &screen, OverlayHost &) {
              screen.add();
              waitForOverlay(root, "add-members-dialog");
              auto *dialog = dialogModel<AddMembersViewModel>(root, "add-members-dialog");
              ASSERT_NE(dialog, nullptr);
              dialog->setGuests(true);
              // The guests side reads its invites from the server after the switch, so the list is
              // waited for before drawing.
              ASSERT_TRUE(runUntil([&] { return visibleIn(root, "guest-invites-list"); }));
              drain();
              polishAll(root);
          },
          [](QQuickItem &root, GroupInfoViewModel &) {
              EXPECT_TRUE(visibleIn(root, "create-guest-invite"));
              EXPECT_TRUE(visibleIn(root, "invite-inv-link"));
              EXPECT_TRUE(visibleIn(root, "add-members-close"));
          });
}

TEST_F(GroupScreensRender, AllMembersFiltered)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    Options big;
    big.chatId = QStringLiteral("big");
    shoot(QStringLiteral("all-members-filtered"), QSize(1280, 720), big,
          [](QQuickItem &root, GroupInfoViewModel &screen, OverlayHost &) {
              screen.showAll();
              waitForOverlay(root, "all-members-dialog");
              auto *dialog = dialogModel<AllMembersViewModel>(root, "all-members-dialog");
              ASSERT_NE(dialog, nullptr);
              // Narrows the list to members 10 to 19; the owner and Маша Белова drop out as well.
              dialog->setQuery(QStringLiteral("Участник 1"));
              drain();
              polishAll(root);
          },
          [](QQuickItem &root, GroupInfoViewModel &) {
              auto *dialog = dialogModel<AllMembersViewModel>(root, "all-members-dialog");
              ASSERT_NE(dialog, nullptr);
              // The title counts the whole group and ignores the filter: 1 + 56 + 1 = 58.
              EXPECT_EQ(dialog->title(), QStringLiteral("Все участники (58)"));
          });
}

TEST_F(GroupScreensRender, TheEditForm)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    // Opens the form and picks a photo through the FixedUploader, so the options alone decide
    // whether the form shows an upload or a refusal.
    const auto openEdit = [](QQuickItem &root, GroupInfoViewModel &screen, OverlayHost &) {
        screen.edit();
        waitForOverlay(root, "edit-channel-dialog");
        auto *form = dialogModel<EditChannelViewModel>(root, "edit-channel-dialog");
        ASSERT_NE(form, nullptr);
        // The pick is awaited, so its outcome is in the form before the frame is drawn.
        test::waitFor(form->runPickPhoto());
        drain();
        polishAll(root);
    };
    Options uploaded;
    // A successful upload carries an attachment id and no message; the refused one below is the
    // reverse.
    uploaded.upload = AvatarUpload{QStringLiteral("att-new"), std::nullopt, {}};
    shoot(QStringLiteral("edit-channel-uploaded"), QSize(1280, 720), uploaded, openEdit,
          [](QQuickItem &root, GroupInfoViewModel &) {
              auto *form = dialogModel<EditChannelViewModel>(root, "edit-channel-dialog");
              ASSERT_NE(form, nullptr);
              EXPECT_TRUE(form->uploaded());
              EXPECT_EQ(accessibleName(findItem(root, "edit-channel-save")), QStringLiteral("Сохранить"));
          });
    Options refused;
    refused.upload = AvatarUpload{std::nullopt, QStringLiteral("Файл больше 5 МБ"), {}};
    shoot(QStringLiteral("edit-channel-error"), QSize(1280, 720), refused, openEdit,
          [](QQuickItem &root, GroupInfoViewModel &) {
              auto *form = dialogModel<EditChannelViewModel>(root, "edit-channel-dialog");
              ASSERT_NE(form, nullptr);
              // The uploader's message is shown word for word.
              EXPECT_EQ(form->statusLine(), QStringLiteral("Файл больше 5 МБ"));
          });
}

TEST_F(GroupScreensRender, TheGuestInvites)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    // Three states: the list, the closed view for someone who may invite but not read, and the
    // create sheet over the list.
    const struct {
        const char *name;
        bool canRead;
        bool sheet;
    } shots[] = {
        {"guest-invites-list", true, false},
        {"guest-invites-closed", false, false},
        {"guest-invite-sheet", true, true},
    };
    for (const auto &shot : shots) {
        for (const Themed &theme : kThemes) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(shot.name),
                                                     QLatin1String(theme.name)).toStdString());
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            InstalledOverlays overlays(harness);
            // The panel is drawn in a QML fixture of its own, without the group screen, so its
            // store and model are built here and not by world().
            WorkspaceInvitesStore store(api.invitesOf(QStringLiteral("grp")),
                                        []() -> QCoro::Task<> { co_return; }, *realtime,
                                        tokens(), clock);
            // Inviting is allowed in all three pictures, which is why the create button is
            // expected in each.
            GuestInvitesViewModel panel(store, shot.canRead, true, overlays.host, clipboard, clock);
            // Loaded before drawing so that the first frame has the invites. Without the right to
            // read, no load is made.
            if (shot.canRead)
                test::waitFor(store.load());
            const RenderResult result = harness.render(
                groupFixture("GuestPanelFixture.qml"),
                {.size = QSize(1280, 720),
                 .initialProperties = {{QStringLiteral("panel"), QVariant::fromValue<QObject *>(&panel)}},
                 .screenshotName = shotName(QLatin1String(shot.name), theme),
                 .prepare = [&](QQuickItem &root) {
                     stillOverlays(root);
                     drain();
                     if (shot.sheet) {
                         // create() returns while the sheet is still opening, so the sheet is
                         // waited for.
                         panel.create();
                         waitForOverlay(root, "guest-invite-sheet");
                     }
                     polishAll(root);
                 },
                 .inspect = [&](QQuickItem &root) {
                     // The closed view and the list exclude each other, and the right to read
                     // alone decides between them.
                     EXPECT_EQ(visibleIn(root, "guest-invites-closed"), !shot.canRead);
                     EXPECT_EQ(visibleIn(root, "guest-invites-list"), shot.canRead);
                     EXPECT_EQ(accessibleName(findItem(root, "create-guest-invite")),
                               QStringLiteral("Пригласить"));
                     if (shot.sheet) {
                         EXPECT_TRUE(visibleIn(root, "guest-invite-email"));
                         EXPECT_TRUE(visibleIn(root, "guest-invite-kind"));
                         EXPECT_TRUE(visibleIn(root, "guest-invite-label"));
                         EXPECT_EQ(accessibleName(findItem(root, "confirm-create-guest-invite")),
                                   QStringLiteral("Создать приглашение"));
                     }
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            // The overlays are closed first, so that a waiting create command ends; then the panel
            // is disposed before its store, and the drain runs while both objects still exist.
            overlays.host.dismissAll();
            panel.dispose();
            store.dispose();
            drain();
        }
    }
}

} // namespace
