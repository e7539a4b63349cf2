// The own profile screen and the direct chat's information screen drawn in both themes: every
// state of the profile form (as a page, in the detail pane, narrow), and the information screen
// full, compact, narrow, with its notices, its more sheet and its delete dialog, with the
// header's sizes at window heights of 519 and 520.

#include "../../ui/kit/kit_render_support.h"
#include "../../ui/kit/render_input.h"
#include "core/async/spawn.h"
#include "fake_presence_sources.h"
#include "fake_users_api.h"
#include "features/home/presentation/direct_chat_info_model.h"
#include "features/users/data/profile_exception.h"
#include "features/users/data/profile_store.h"
#include "features/users/presentation/profile_screen_model.h"
#include "realtime/realtime_harness.h"
#include "render_harness.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/qml_types/app_theme.h"
#include "ui/kit/qml_types/ui_kit.h"

#include <QAccessible>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

// The screen itself, loaded from the compiled resources. The states that need surroundings use a
// fixture from the test directory instead.
const QString kProfileScreen =
    QStringLiteral("qrc:/Quillora/features/users/presentation/ProfileScreen.qml");

QString screenFixture(const char *name)
{
    return QStringLiteral(QUILLORA_USERS_TEST_QML_DIR "/") + QLatin1String(name);
}

QString screenShot(const QString &base, const Themed &theme)
{
    return pictureName(QStringLiteral("%1-%2").arg(base, QLatin1String(theme.name)));
}

// The person goes through the same JSON parser as a server's answer. The id "me" has to match the
// one the store below is given. The picture's address is added on request, because removing a
// photo needs one to be there.
WorkspaceUser ownProfile(bool withPhoto = false)
{
    Json json{{"id", "me"},
              {"displayName", "Анна Смирнова"},
              {"email", "anna@quillora.local"},
              {"firstName", "Анна"},
              {"lastName", "Смирнова"},
              {"jobTitle", "Продакт-менеджер"},
              {"about", "Веду команду Quillora. Пишите про планы и сроки."},
              {"profileVersion", 3}};
    if (withPhoto)
        json["avatarUrl"] = "/v1/attachments/old/download";
    return WorkspaceUser::fromJson(json);
}

// Takes the place of the framing step and hands the picked file on unchanged. The parameter is
// taken by value so that the coroutine's frame owns it; a reference could outlive the caller's
// file.
QCoro::Task<std::optional<PickedFile>> framedAsPicked(PickedFile picked)
{
    co_return picked;
}

// The store and the model of the own profile over fakes, driven into a state before any screen
// exists. Requests that a state leaves open are kept in the optionals, so that the destructor can
// end them.
struct ProfileWorld {
    ProfileWorld() { h.connectReady(); }
    ~ProfileWorld()
    {
        // The requests a state held back are answered first, then the model is disposed, then the
        // drain runs what the answers have queued. All of it happens in the destructor's body,
        // while every member is still alive; a coroutine resumed later would touch destroyed
        // objects.
        if (read)
            read->complete(ownProfile());
        // The upload ends with a message and no attachment id, so the teardown does not hand the
        // model a new photo to save.
        if (upload)
            upload->complete(AvatarUpload{std::nullopt, QStringLiteral("Отменено"), PickedFile{}});
        if (update)
            update->complete(ownProfile());
        model.dispose();
        drain();
    }
    // The form shown over a loaded profile.
    void loaded(bool withPhoto = false)
    {
        // The answer is scripted before the start, because the start is what sends the read.
        api.onRead.succeed(ownProfile(withPhoto));
        model.start();
        ASSERT_TRUE(runUntil([&] { return model.body() == QStringLiteral("form"); }));
    }

    // Built from top to bottom, each on what stands above it: the store on the fakes and the
    // harness, the overlays on its clock, the model on the store and the overlays. Moving the
    // model up would hand it references to objects not yet built.
    RealtimeHarness h;
    FakeProfileApi api;
    FakeAvatarUploader uploader;
    // Both lookups return fixed values: a signed-in user whose id is the one in the profile's
    // JSON, and a token. The store therefore does not meet a signed-out state here.
    ProfileStore store{api, uploader, [] { return std::optional(QStringLiteral("me")); }, h.rt(),
                       [] { return std::optional(QStringLiteral("t1")); }};
    OverlayHost overlays{h.clock};
    ProfileScreenModel model{store, overlays, framedAsPicked, [] {}};
    std::optional<Completer<WorkspaceUser>> read;
    std::optional<Completer<AvatarUpload>> upload;
    std::optional<Completer<WorkspaceUser>> update;
    QTemporaryDir folder;
};

// One picture of the profile: `drive` brings the world into the state before the screen is loaded.
// Thanks to the defaults a plain entry needs just a name and a function; one that changes the size
// has to spell out the null fixture in front of it.
struct ProfileShot {
    const char *name;
    std::function<void(ProfileWorld &)> drive;
    const char *fixture = nullptr; // the pane fixture, else the screen alone
    QSize size = QSize(1280, 720);
};

const ProfileShot kProfileShots[] = {
    {"page", [](ProfileWorld &w) { w.loaded(); }},
    {"pane", [](ProfileWorld &w) { w.loaded(); }, "ProfilePaneFixture.qml"},
    {"page-narrow", [](ProfileWorld &w) { w.loaded(); }, nullptr, QSize(480, 800)},
    {"invalid",
     [](ProfileWorld &w) {
         w.loaded();
         // Three spaces are not an empty string, so this checks that the name is trimmed before it
         // is judged.
         w.model.firstName()->setText(QStringLiteral("   "));
         // The limit is 280 characters, so 281 is the shortest text that breaks it.
         w.model.about()->setText(QString(281, u'о'));
     }},
    {"uploading",
     [](ProfileWorld &w) {
         w.loaded();
         // The upload is held before the photo is chosen; otherwise it could end before the
         // progress is drawn.
         w.upload = w.uploader.onUpload.hold();
         w.model.choosePhoto();
         // Progress makes sense only for an upload that has started, so the wait lasts until the
         // uploader has received the framed file.
         ASSERT_TRUE(runUntil([&] { return w.uploader.framed.size() == 1; }));
         w.uploader.progress(0.4);
     }},
    {"staged",
     [](ProfileWorld &w) {
         w.loaded();
         // A "#" in the path is part of the file's name, not the start of a fragment.
         const QString path = w.folder.filePath(QStringLiteral("me #1.png"));
         // A real picture is written to disk because the preview loads it from this path. The
         // folder belongs to the world and is removed with it.
         QImage picture(256, 256, QImage::Format_RGB32);
         picture.fill(QColor(0x4F, 0x7B, 0xD9));
         ASSERT_TRUE(picture.save(path));
         // Set before the upload's answer is scripted, since the answer below copies the picked
         // file. In the other order the copy would keep the old locator and the preview would not
         // point at this picture.
         w.uploader.picks->locator = path;
         w.uploader.onUpload.succeed(
             AvatarUpload{QStringLiteral("att-1"), std::nullopt, *w.uploader.picks});
         // The save of the new photo waits, so the staged look stays.
         w.update = w.api.onUpdate.hold();
         w.model.choosePhoto();
         // No save is called here: choosing the photo leads to one by itself. Waiting for both
         // conditions makes sure that the held save has begun and that the photo is still marked
         // as staged.
         ASSERT_TRUE(runUntil([&] { return w.model.isStaged() && w.store.saving(); }));
     }},
    {"removal",
     [](ProfileWorld &w) {
         // Starts from a profile with a photo, since otherwise there would be nothing to remove.
         w.loaded(true);
         w.model.removePhoto();
     }},
    {"loading",
     [](ProfileWorld &w) {
         // Held before the start, so that the loading phase lasts through the render; the world's
         // destructor answers it in the end.
         w.read = w.api.onRead.hold();
         w.model.start();
         ASSERT_TRUE(runUntil([&] { return w.store.phase() == ProfilePhase::loading; }));
     }},
    {"load-failed",
     [](ProfileWorld &w) {
         // The exception's text is what the screen must show word for word, as checked under
         // "profile-error".
         w.api.onRead.fail(ProfileException("Нет связи с сервером"));
         w.model.start();
         ASSERT_TRUE(runUntil([&] { return w.model.body() == QStringLiteral("failed"); }));
     }},
};

// The first item under `item` that Tab reaches (a field's editor).
QQuickItem *focusableIn(QQuickItem *item)
{
    // Null is accepted so that the result of a failed lookup can be passed straight in; the caller
    // then checks a single result.
    if (!item)
        return nullptr;
    // Goes depth first and tests a child before its descendants, so the outermost focusable item
    // of a branch wins. The item passed in is not tested itself.
    for (QQuickItem *child : item->childItems()) {
        if (child->activeFocusOnTab())
            return child;
        if (QQuickItem *found = focusableIn(child))
            return found;
    }
    return nullptr;
}

// An item that does not exist counts as hidden, so a check holds whether the screen hides a part
// or does not create it. An item inside a hidden parent counts as hidden too.
bool visibleIn(QQuickItem &root, const char *key)
{
    QQuickItem *item = findItem(root, key);
    return item && item->isVisible();
}

// A missing item gives an empty text, so a comparison fails with a readable message and does not
// crash on null.
QString textOf(QQuickItem &root, const char *key)
{
    QQuickItem *item = findItem(root, key);
    return item ? item->property("text").toString() : QString();
}

TEST(PeopleScreensRender, ProfileInEachState)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    RenderHarness harness;
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const ProfileShot &profile : kProfileShots) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(profile.name),
                                                     QLatin1String(theme.name)).toStdString());
            ProfileWorld world;
            // Runs before the render, so the screen is created over a model that is already in its
            // state and does not have to pass through the earlier ones.
            profile.drive(world);
            const QString name = QLatin1String(profile.name);
            const RenderResult result = harness.render(
                profile.fixture ? screenFixture(profile.fixture) : kProfileScreen,
                {.size = profile.size,
                 .initialProperties = {{QStringLiteral("model"),
                                        QVariant::fromValue<QObject *>(&world.model)}},
                 .screenshotName = screenShot(QStringLiteral("profile-") + name, theme),
                 .prepare = [](QQuickItem &root) { polishAll(root); },
                 .inspect = [&](QQuickItem &root) {
                     const bool pane = profile.fixture != nullptr;
                     const bool form = world.model.body() == QStringLiteral("form");
                     // In the detail pane the list stays beside the form, so there is no way back
                     // to offer. The button must also be there while loading and after a failure,
                     // or the page could not be left.
                     EXPECT_EQ(visibleIn(root, "profile-back"), !pane);
                     EXPECT_EQ(visibleIn(root, "profile-loading"), name == QLatin1String("loading"));
                     EXPECT_EQ(visibleIn(root, "profile-retry"), name == QLatin1String("load-failed"));
                     if (name == QLatin1String("load-failed"))
                         EXPECT_EQ(textOf(root, "profile-error"), QStringLiteral("Нет связи с сервером"));
                     // "loading" and "load-failed" have no form, so the checks below would find
                     // none of its items.
                     if (!form)
                         return;
                     QQuickItem *save = findItem(root, "profile-save");
                     ASSERT_NE(save, nullptr);
                     // The button must follow the model's own rule in each state; the test does
                     // not repeat that rule but compares the two.
                     EXPECT_EQ(save->property("hasAction").toBool(), world.model.isSavable());
                     QQuickItem *first = findItem(root, "profile-first-name");
                     if (pane) {
                         // Under the form, at its right end.
                         EXPECT_GT(sceneRect(save).top(), sceneRect(first).bottom());
                         EXPECT_EQ(QAccessible::queryAccessibleInterface(save)->text(QAccessible::Name),
                                   QStringLiteral("Сохранить"));
                     }
                     // The fields stop growing at 720, even on the page that is 1280 wide.
                     EXPECT_LE(sceneRect(first).width(), 720);
                     EXPECT_EQ(textOf(root, "profile-email"), QStringLiteral("anna@quillora.local"));
                     // The bar belongs to the upload alone. In "staged" a save is under way as
                     // well, and it must not bring the bar back.
                     EXPECT_EQ(visibleIn(root, "profile-avatar-progress"), name == QLatin1String("uploading"));
                     EXPECT_EQ(visibleIn(root, "profile-avatar-preview"), name == QLatin1String("staged"));
                     if (name == QLatin1String("invalid")) {
                         EXPECT_EQ(textOf(root, "profile-first-name-error"),
                                   QStringLiteral("Имя не может быть пустым"));
                         EXPECT_EQ(textOf(root, "profile-about-error"),
                                   QStringLiteral("Не больше 280 символов"));
                     }
                     if (name == QLatin1String("staged")) {
                         EXPECT_EQ(textOf(root, "profile-avatar-pending"),
                                   QStringLiteral("Фото применится после сохранения"));
                         const QQuickItem *preview = findItem(root, "profile-avatar-preview");
                         ASSERT_TRUE(preview && !preview->childItems().isEmpty());
                         // The preview's first child is the image itself, so nothing may be put in
                         // front of it there.
                         const QUrl source =
                             preview->childItems().constFirst()->property("source").toUrl();
                         EXPECT_TRUE(source.host().isEmpty());
                         // An unescaped "#" would end the path early: "me #1.png" would come back
                         // as "me " and differ from the model's path.
                         EXPECT_EQ(source.toLocalFile(), world.model.previewPath());
                     }
                     if (name == QLatin1String("removal"))
                         EXPECT_EQ(textOf(root, "profile-avatar-pending"),
                                   QStringLiteral("Фото удалится после сохранения"));
                     QQuickItem *choose = findItem(root, "profile-avatar-choose");
                     EXPECT_EQ(QAccessible::queryAccessibleInterface(choose)->text(QAccessible::Name),
                               world.model.chooseLabel());
                     // The walk through the form by keyboard is done once per theme, in the pane,
                     // where the save button stands below the fields.
                     if (name != QLatin1String("pane"))
                         return;
                     // Keyboard: the fields in order (Enter in a one-line field moves on too),
                     // then the photo button and the save button (enabled once a field changed).
                     world.model.jobTitle()->setText(QStringLiteral("Руководитель продукта"));
                     QQuickWindow &window = *root.window();
                     // Focus lands on the editor inside a field, not on the item with the key, so
                     // the test looks for an ancestor. An item is not its own ancestor, which is
                     // why the two buttons below are checked by their own focus.
                     const auto focusedKeyIn = [&](const char *key) {
                         QQuickItem *focused = window.activeFocusItem();
                         QQuickItem *box = findItem(root, key);
                         return focused && box && box->isAncestorOf(focused);
                     };
                     // The window must be shown before the keys are sent, since focus and its
                     // moves depend on an exposed window.
                     window.show();
                     ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
                     QQuickItem *editor = focusableIn(findItem(root, "profile-first-name"));
                     ASSERT_NE(editor, nullptr);
                     editor->forceActiveFocus(Qt::TabFocusReason);
                     EXPECT_TRUE(focusedKeyIn("profile-first-name"));
                     // Enter stands in for Tab once, to prove that a field of one line passes the
                     // focus on; the remaining steps use Tab.
                     sendKey(window, Qt::Key_Return);
                     EXPECT_TRUE(focusedKeyIn("profile-last-name"));
                     sendKey(window, Qt::Key_Tab);
                     EXPECT_TRUE(focusedKeyIn("profile-job-title"));
                     sendKey(window, Qt::Key_Tab);
                     EXPECT_TRUE(focusedKeyIn("profile-about"));
                     // Tab as a keyboard sends it, with its character: the field of several
                     // lines keeps none and the focus moves on.
                     sendKey(window, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
                     EXPECT_TRUE(findItem(root, "profile-avatar-choose")->hasActiveFocus());
                     sendKey(window, Qt::Key_Tab);
                     // Reached only because the job title was changed above; with nothing to save
                     // the button would not be a stop.
                     EXPECT_TRUE(findItem(root, "profile-save")->hasActiveFocus());
                     // The form scrolled the focused button, under the fold, into view.
                     EXPECT_LE(sceneRect(findItem(root, "profile-save")).bottom(), root.height());
                     // The focus may move on and the character still be typed, so the text is
                     // checked separately from the focus.
                     EXPECT_EQ(world.model.about()->text().count(u'\t'), 0);
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
        }
    }
}

// --- the direct chat's information

WorkspaceUser colleague()
{
    // Parsed from JSON like a server's answer. No picture address is given, so the screen falls
    // back to a drawn avatar and offers no photo.
    return WorkspaceUser::fromJson(Json{{"id", "u2"},
                                        {"displayName", "Борис Иванов"},
                                        {"email", "boris@quillora.local"},
                                        {"jobTitle", "Руководитель проекта"},
                                        {"about", "Собираю планы и сроки релизов. Пишите по "
                                                  "любым вопросам о сроках."},
                                        {"presence", {{"status", "online"}}}});
}

// An archive or delete action that ends at once with an empty result, that is, without a message
// for the user.
QCoro::Task<std::optional<QString>> nothingToSay()
{
    co_return std::nullopt;
}

// One picture of the information screen. `inputs` alters the common inputs before the model gets
// them; `open` runs later, over the screen once it is laid out, and is left empty where no overlay
// is wanted.
struct InfoShot {
    const char *name;
    QSize size;
    std::function<void(DirectChatInfoInputs &)> inputs;
    std::function<void(DirectChatInfoModel &)> open; // an overlay over the screen
};

// A height of 519 is the tallest that still counts as compact. The same entry is muted, so the
// other label of the sound button is covered without a picture of its own.
const InfoShot kInfoShots[] = {
    {"full", QSize(1280, 720), [](DirectChatInfoInputs &) {}, {}},
    {"full-narrow", QSize(480, 800), [](DirectChatInfoInputs &) {}, {}},
    {"compact", QSize(1280, 519), [](DirectChatInfoInputs &in) { in.muted = true; }, {}},
    {"gone", QSize(1280, 720),
     [](DirectChatInfoInputs &in) {
         in.user.reset();
         in.profileGone = true;
     },
     {}},
    {"loading", QSize(1280, 720),
     [](DirectChatInfoInputs &in) {
         in.user->about.reset();
         in.profileLoading = true;
     },
     {}},
    {"error", QSize(1280, 720),
     [](DirectChatInfoInputs &in) { in.profileError = QStringLiteral("Не удалось обновить профиль"); },
     {}},
    {"more-sheet", QSize(1280, 720), [](DirectChatInfoInputs &) {},
     [](DirectChatInfoModel &model) { model.showMore(); }},
    {"delete-dialog", QSize(1280, 720), [](DirectChatInfoInputs &) {},
     [](DirectChatInfoModel &model) { spawn(model.confirmDelete()); }},
};

TEST(PeopleScreensRender, DirectChatInfoInEachState)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    RenderHarness harness;
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const InfoShot &info : kInfoShots) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(info.name),
                                                     QLatin1String(theme.name)).toStdString());
            // Declared before the model, which refers to this host and clock, so both outlive it.
            InstalledOverlays overlays(harness);
            DirectChatInfoModel model(overlays.host, nullptr, overlays.clock,
                                      [](QString, QString) -> QCoro::Task<> { co_return; });
            DirectChatInfoInputs in;
            in.chat.id = QStringLiteral("c-boris");
            in.chat.kind = ChatKind::direct;
            in.chat.title = QStringLiteral("Борис Иванов");
            in.user = colleague();
            in.onArchive = [] { return nothingToSay(); };
            in.onDelete = [] { return nothingToSay(); };
            int closes = 0;
            in.onClose = [&closes] { ++closes; };
            // Runs after the common values are set, so an entry may change or clear any of them;
            // "loading" relies on the user being filled in by then.
            info.inputs(in);
            // The inputs are moved away here, so the checks below ask the model for its state and
            // not `in`.
            model.setInputs(std::move(in));
            const QString name = QLatin1String(info.name);
            const RenderResult result = harness.render(
                screenFixture("DirectInfoFixture.qml"),
                {.size = info.size,
                 .initialProperties = {{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)}},
                 .screenshotName = screenShot(QStringLiteral("direct-chat-info-") + name, theme),
                 .prepare = [&](QQuickItem &root) {
                     stillOverlays(root);
                     polishAll(root);
                     if (info.open) {
                         info.open(model);
                         // One request in the host is enough for the dialog. The sheet must also
                         // have been created as an item, since the checks below look inside it;
                         // for other names the second half is true at once.
                         ASSERT_TRUE(runUntil([&] {
                             return overlays.host.requestModel().rowCount() == 1
                                    && (findItem(root, "direct-chat-info-more-sheet")
                                        || name != QLatin1String("more-sheet"));
                         }));
                         drain();
                         // Laid out a second time, because the overlay's items did not exist at
                         // the first pass.
                         polishAll(root);
                     }
                 },
                 .inspect = [&](QQuickItem &root) {
                     // The header's sizes follow the window's height.
                     const bool compact = info.size.height() < 520;
                     EXPECT_EQ(model.compact(), compact);
                     QQuickItem *hero = findItem(root, "direct-chat-info-hero");
                     ASSERT_NE(hero, nullptr);
                     EXPECT_EQ(hero->height(), compact ? 176 : 250);
                     QQuickItem *avatar = findItem(root, "direct-chat-info-avatar");
                     EXPECT_EQ(avatar->width(), compact ? 64 : 88);
                     QQuickItem *dot = findIn(avatar, QStringLiteral("avatar-status"));
                     ASSERT_NE(dot, nullptr);
                     // Without a user there is no presence to show, so the dot goes in the "gone"
                     // state. The name below stays, as it can still come from the chat's title.
                     EXPECT_EQ(dot->isVisible(), model.hasUser());
                     EXPECT_EQ(dot->width(), compact ? 12 : 16);
                     EXPECT_EQ(textOf(root, "direct-chat-info-name"), QStringLiteral("Борис Иванов"));
                     // Below the header: centred, at most 790 wide.
                     QQuickItem *actions = findItem(root, "direct-chat-info-actions");
                     EXPECT_LE(actions->width(), 790);
                     // The middle is 640 in the wide window and 240 in the narrow one. One unit of
                     // tolerance leaves room for rounding to whole pixels.
                     EXPECT_NEAR(sceneRect(actions).center().x(), info.size.width() / 2.0, 1);
                     QQuickItem *mute = findItem(root, "direct-chat-info-mute");
                     // The label says what a press will do, not the present state: a muted chat
                     // offers to turn the sound on.
                     EXPECT_EQ(QAccessible::queryAccessibleInterface(mute)->text(QAccessible::Name),
                               model.muted() ? QStringLiteral("Включить звук")
                                             : QStringLiteral("Выключить звук"));
                     EXPECT_EQ(QAccessible::queryAccessibleInterface(findItem(root, "direct-chat-info-more"))
                                   ->text(QAccessible::Name),
                               QStringLiteral("Дополнительные действия"));
                     EXPECT_FALSE(visibleIn(root, "direct-chat-info-photo")) << "no picture";
                     // Each of the three notices is tied to one state by name, so a notice that
                     // leaks into another state fails there.
                     EXPECT_EQ(visibleIn(root, "direct-chat-info-profile-loading"),
                               name == QLatin1String("loading"));
                     EXPECT_EQ(visibleIn(root, "direct-chat-info-profile-gone"),
                               name == QLatin1String("gone"));
                     EXPECT_EQ(visibleIn(root, "direct-chat-info-profile-retry"),
                               name == QLatin1String("error"));
                     if (name == QLatin1String("full")) {
                         // Keyboard: back, the three actions, the tabs (arrows switch), Esc closes.
                         QQuickWindow &window = *root.window();
                         window.show();
                         ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
                         findItem(root, "direct-chat-info-back")->forceActiveFocus(Qt::TabFocusReason);
                         for (const char *key : {"direct-chat-info-mute", "direct-chat-info-search",
                                                 "direct-chat-info-more", "direct-chat-info-tabs"}) {
                             SCOPED_TRACE(key);
                             sendKey(window, Qt::Key_Tab);
                             EXPECT_TRUE(findItem(root, key)->hasActiveFocus());
                         }
                         // The loop has left the focus on the tabs, so the arrow reaches them.
                         // Right goes from tab 0 to 1, and Left takes it back before Esc is tried.
                         sendKey(window, Qt::Key_Right);
                         EXPECT_EQ(findItem(root, "direct-chat-info")->property("currentTab").toInt(), 1);
                         sendKey(window, Qt::Key_Left);
                         sendKey(window, Qt::Key_Escape);
                         // Counted, not just noted, so that a key press that closes the screen
                         // twice would fail too.
                         EXPECT_EQ(closes, 1);
                     }
                     if (name == QLatin1String("more-sheet")) {
                         EXPECT_TRUE(visibleIn(root, "direct-chat-info-more-archive"));
                         EXPECT_TRUE(visibleIn(root, "direct-chat-info-more-delete"));
                     }
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            // An open sheet or dialog is closed first, so that the coroutine waiting for its
            // answer ends while the model is still there. The model is disposed next, and the
            // drain runs what is left before both are destroyed.
            overlays.host.dismissAll();
            model.dispose();
            drain();
        }
    }
}

} // namespace
