// The people cards drawn in both themes: the contact card's forms with their hover, selection,
// busy and tap rules, and the profile card in each state of its read over the overlay layer
// (1280 x 720, and the known person at 480 x 800), with its keyboard rules.

#include "../../ui/kit/kit_render_support.h"
#include "../../ui/kit/render_input.h"
#include "fake_clock.h"
#include "fake_users_api.h"
#include "features/users/data/user_directory_store.h"
#include "features/users/data/users_api_exception.h"
#include "features/users/presentation/user_profile_card.h"
#include "features/users/presentation/user_row_view.h"
#include "pending.h"
#include "realtime/realtime_harness.h"
#include "render_harness.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/qml_types/app_theme.h"
#include "ui/kit/qml_types/ui_kit.h"
#include "ui/theme/app_theme_extensions.h"

#include <QAccessible>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Joins the test's QML directory, a string literal fixed at build time, to the file name. The name
// is read as Latin-1, so a fixture's name must stay within that range.
QString peopleFixture(const char *name)
{
    return QStringLiteral(QUILLORA_USERS_TEST_QML_DIR "/") + QLatin1String(name);
}

// Puts the theme's name at the end of the picture's name: "contact-card-forms" becomes
// "contact-card-forms-" plus the theme. Without it both passes of a theme loop would ask for the
// same picture.
QString shot(const QString &base, const Themed &theme)
{
    return pictureName(QStringLiteral("%1-%2").arg(base, QLatin1String(theme.name)));
}

// The person with every field filled that the cards show. The id ends up in object names
// ("contact-u1", "contact-avatar-u1") and the texts are compared literally further down, so a
// change here needs the same change in the checks.
WorkspaceUser anna()
{
    WorkspaceUser user;
    user.id = QStringLiteral("u1");
    user.displayName = QStringLiteral("Анна Смирнова");
    user.email = QStringLiteral("anna.smirnova@example.com");
    user.presence = PresenceStatus::online;
    user.jobTitle = QStringLiteral("Ведущий дизайнер интерфейсов");
    user.about = QStringLiteral("Рисую экраны звонков и беседок. Пишите по любым вопросам о макетах.");
    return user;
}

// The opposite of the person above: offline, with no email, job title or about. Last seen is
// counted back from the given time, and 26 hours is more than a day, so it falls on an earlier
// date whatever the hour of `now`.
WorkspaceUser boris(Instant now)
{
    WorkspaceUser user;
    user.id = QStringLiteral("u2");
    user.displayName = QStringLiteral("Борис Орлов");
    user.presence = PresenceStatus::offline;
    user.lastSeenAt = now - 26h;
    return user;
}

TEST(PeopleCardsRender, ContactCardForms)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    FakeClock clock;
    RenderHarness harness;
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        // The engine is shared by both passes, so the theme is switched before the fixture is
        // loaded. The expected colours below are taken from the same brightness value, which keeps
        // the drawn and the expected palette together.
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        const auto &palette = AppColorPalette::of(theme.brightness);
        const AppListStateColors list = AppListStateColors::fromPalette(palette);
        // The people go in as finished row values, not as users. Boris's last seen and the "now"
        // his row is worked out against come from the same clock, so his presence line does not
        // depend on the real time of day.
        const RenderResult result = harness.render(
            peopleFixture("ContactCardsFixture.qml"),
            {.size = QSize(1280, 720),
             .initialProperties = {{QStringLiteral("anna"), QVariant::fromValue(UserRowView(anna()).row(clock.now()))},
                                   {QStringLiteral("boris"), QVariant::fromValue(UserRowView(boris(clock.now())).row(clock.now()))}},
             .screenshotName = shot(QStringLiteral("contact-card-forms"), theme),
             .prepare = [](QQuickItem &root) {
                 // The pointer rests on the hovered row for the picture; the busy row's hover is
                 // checked afterwards.
                 // A hidden window takes no hover: show it first, lay it out, then move.
                 QQuickWindow &window = *root.window();
                 window.show();
                 // An ASSERT in a callback leaves the callback alone, not the test; the test
                 // itself stops at the check of the render's result after the call.
                 ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
                 polishAll(root);
                 hover(window, centreOf(findItem(root, "slot-hovered")));
                 drain();
             },
             .inspect = [&](QQuickItem &root) {
                 QQuickWindow &window = *root.window();
                 // A slot is a holder in the fixture and the card is its first child, so nothing
                 // may be placed before the card in a slot. A missing or empty slot gives null,
                 // which the ASSERT below turns into a failure before any card is used.
                 const auto card = [&](const char *slot) -> QQuickItem * {
                     QQuickItem *holder = findItem(root, slot);
                     return holder && !holder->childItems().isEmpty() ? holder->childItems().at(0)
                                                                      : nullptr;
                 };
                 // Reads the colour through the property system, since the card's own type is
                 // known to QML alone. The card must contain an item named "contact-fill", as the
                 // result is used at once.
                 const auto fillOf = [&](QQuickItem *c) {
                     return findIn(c, QStringLiteral("contact-fill"))->property("color").value<QColor>();
                 };
                 QQuickItem *full = card("slot-full");
                 QQuickItem *hovered = card("slot-hovered");
                 QQuickItem *selected = card("slot-selected");
                 QQuickItem *busy = card("slot-busy");
                 QQuickItem *compact = card("slot-compact");
                 QQuickItem *compactSelected = card("slot-compact-selected");
                 ASSERT_TRUE(full && hovered && selected && busy && compact && compactSelected);
                 EXPECT_EQ(full->objectName(), QStringLiteral("contact-u1"));
                 // At rest the fill is transparent, so the alpha alone is compared; the other
                 // channels of an invisible colour do not matter.
                 EXPECT_EQ(fillOf(full).alpha(), 0);
                 // The pointer was put on this row in the prepare step and has not moved since, so
                 // this check has to come before the hover over the busy row below.
                 EXPECT_EQ(fillOf(hovered), list.hover);
                 EXPECT_EQ(fillOf(selected), list.selected);
                 // A compact row does not show its selection by a fill. The colour of its name
                 // carries it, as the title checks below show.
                 EXPECT_EQ(fillOf(compactSelected).alpha(), 0);
                 // Separator from diameter + 24 on full rows that are not selected.
                 QQuickItem *separator = findIn(full, QStringLiteral("contact-separator"));
                 EXPECT_TRUE(separator->isVisible());
                 // 38 is the avatar's diameter on a full row, so the line starts at 62, clear of
                 // the avatar. A new avatar size has to be carried over to this sum.
                 EXPECT_EQ(separator->x(), 38 + 24);
                 // Half a unit has an exact binary form, so plain equality holds here without a
                 // tolerance.
                 EXPECT_EQ(separator->height(), 0.5);
                 EXPECT_FALSE(findIn(selected, QStringLiteral("contact-separator"))->isVisible());
                 EXPECT_FALSE(findIn(compact, QStringLiteral("contact-separator"))->isVisible());
                 // Compact: 40 high, a 28 avatar, no dot, the name muted unless selected.
                 EXPECT_EQ(compact->height(), 40);
                 QQuickItem *compactAvatar = findIn(compact, QStringLiteral("contact-avatar-u1"));
                 EXPECT_EQ(compactAvatar->width(), 28);
                 EXPECT_FALSE(findIn(compact, QStringLiteral("avatar-status"))->isVisible());
                 EXPECT_TRUE(findIn(full, QStringLiteral("avatar-status"))->isVisible());
                 EXPECT_EQ(findIn(compact, QStringLiteral("contact-title"))->property("color").value<QColor>(),
                           palette.textTertiary);
                 EXPECT_EQ(findIn(compactSelected, QStringLiteral("contact-title"))->property("color").value<QColor>(),
                           palette.textPrimary);
                 EXPECT_EQ(findIn(full, QStringLiteral("contact-presence"))->property("text").toString(),
                           QStringLiteral("В сети"));
                 // Accessible: the row is a button named by the person and the presence line.
                 QAccessibleInterface *node = QAccessible::queryAccessibleInterface(full);
                 // The name joins the display name and the presence text with a comma, so it
                 // changes along with the presence line checked just above.
                 EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Анна Смирнова, В сети"));

                 // Taps: the row runs its tap, the avatar its own; a busy row highlights on
                 // hover but ignores the tap.
                 QSignalSpy taps(full, SIGNAL(tapped()));
                 // Both spies name their signal as a string because the static type, QQuickItem,
                 // does not declare it; the lookup runs on the object's real type. They must exist
                 // before the events are sent, as a spy counts from its creation on.
                 QSignalSpy avatarTaps(full, SIGNAL(avatarTapped()));
                 const QPointF text = centreOf(findIn(full, QStringLiteral("contact-title")));
                 mouse(window, QEvent::MouseButtonPress, text, Qt::LeftButton);
                 // The release carries no button, since none is held down any more once it
                 // happens.
                 mouse(window, QEvent::MouseButtonRelease, text, Qt::NoButton);
                 const QPointF avatar = centreOf(findIn(full, QStringLiteral("contact-avatar-u1")));
                 mouse(window, QEvent::MouseButtonPress, avatar, Qt::LeftButton);
                 mouse(window, QEvent::MouseButtonRelease, avatar, Qt::NoButton);
                 // Two clicks were sent, one on the title and one on the avatar. A count of 1 on
                 // each side proves that the avatar keeps its click to itself; if it also reached
                 // the row, this count would be 2.
                 EXPECT_EQ(taps.count(), 1);
                 EXPECT_EQ(avatarTaps.count(), 1);
                 QSignalSpy busyTaps(busy, SIGNAL(tapped()));
                 hover(window, centreOf(busy));
                 drain();
                 EXPECT_EQ(fillOf(busy), list.hover);
                 mouse(window, QEvent::MouseButtonPress, centreOf(busy), Qt::LeftButton);
                 mouse(window, QEvent::MouseButtonRelease, centreOf(busy), Qt::NoButton);
                 EXPECT_EQ(busyTaps.count(), 0);
                 // A busy row also leaves the Tab order, so the keyboard cannot reach a row whose
                 // tap is ignored.
                 EXPECT_EQ(busy->property("focusPolicy").toInt(), int(Qt::NoFocus));
                 // Enter runs the tap; the avatar with an action is its own Tab stop.
                 full->forceActiveFocus();
                 sendKey(window, Qt::Key_Return);
                 // One tap came from the mouse earlier and one from Enter now, which makes 2; the
                 // spy is not cleared in between.
                 EXPECT_EQ(taps.count(), 2);
                 QQuickItem *fullAvatar = findIn(full, QStringLiteral("contact-avatar-u1"));
                 EXPECT_EQ(fullAvatar->property("focusPolicy").toInt(), int(Qt::StrongFocus));
                 // The compact avatar has no action of its own, so it must not become a stop
                 // between two rows.
                 EXPECT_EQ(compactAvatar->property("focusPolicy").toInt(), int(Qt::NoFocus));
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
    }
}

// A directory over the scripted users client; each opening of the card reads once.
struct CardWorld {
    // The overlay host takes the harness's clock through the `clock` reference. The body runs
    // after all members are built, so the directory already exists when the connection becomes
    // ready.
    CardWorld() : overlays(clock)
    {
        h.connectReady();
    }
    // The order of these members matters. The harness comes first because `clock` refers into it
    // and the directory is built from it, and the directory also needs `api` and `token`.
    // Destruction runs backwards, so the overlays and the directory go while the harness is still
    // alive.
    RealtimeHarness h;
    FakeClock &clock = h.clock;
    FakeUsersApi api;
    std::optional<QString> token = QStringLiteral("t1");
    // The token is read through `this` at the time of the call, not copied at construction. The
    // world must therefore stay at one address: a moved copy would leave the directory asking the
    // old object.
    UserDirectoryStore directory{api, [] {}, h.rt(), [this] { return token; }, h.clock};
    OverlayHost overlays;
};

// How the scripted read ends: it stays open, brings the person, throws, or succeeds with an empty
// result. The last two differ on purpose: a failure says nothing about the person, while an empty
// answer means that the person no longer exists.
enum class Read { held, person, failure, gone };

// One state of the card: what the caller already knew, how the read ends, and what must then be on
// screen. `known` and `read` are the input; `unavailable` and `stale` are the expected outcome.
struct CardShot {
    const char *name;
    bool known;
    Read read;
    const char *unavailable; // the line without a person, "" with one
    bool stale;
};

// "stale" and "error" share the same failed read and differ in `known` alone: with a person in
// hand the card keeps showing them and marks them as stale, without one the error's text takes
// their place. "gone" shows that an empty answer wins even over a known person.
const CardShot kCardShots[] = {
    {"loading", false, Read::held, "Загружаем…", false},
    {"known", true, Read::person, "", false},
    {"stale", true, Read::failure, "", true},
    {"gone", true, Read::gone, "Этого человека больше нет в рабочем пространстве", false},
    {"error", false, Read::failure, "Нет соединения", false},
};

// Has to run before the card is opened, because opening starts the read. `held` is filled for
// Read::held alone; the other answers are complete as scripted and leave it empty.
void script(CardWorld &world, Read read, std::optional<Completer<std::optional<WorkspaceUser>>> &held)
{
    switch (read) {
    case Read::held:
        held = world.api.onById.hold();
        break;
    case Read::person:
        world.api.onById.succeed(anna());
        break;
    case Read::failure:
        world.api.onById.fail(UsersApiException(QStringLiteral("Нет соединения"), QStringLiteral("test")));
        break;
    case Read::gone:
        world.api.onById.succeed(std::nullopt);
        break;
    }
}

TEST(PeopleCardsRender, ProfileCardInEachState)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    RenderHarness harness;
    const struct {
        QSize size;
        const char *suffix;
    } sizes[] = {{QSize(1280, 720), ""}, {QSize(480, 800), "-narrow"}};
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const CardShot &card : kCardShots) {
            for (const auto &size : sizes) {
                // An empty suffix marks the wide window. Every state is drawn wide and "known" is
                // drawn narrow as well, which makes 5 + 1 = 6 pictures for a theme.
                if (size.suffix[0] != '\0' && QLatin1String(card.name) != QLatin1String("known"))
                    continue;
                SCOPED_TRACE(QStringLiteral("%1 %2%3").arg(QLatin1String(card.name), QLatin1String(theme.name),
                                                           QLatin1String(size.suffix)).toStdString());
                // A new world for each picture, so the directory holds nothing from the state
                // before and the card really has to read.
                CardWorld world;
                UiKit::forEngine(harness.engine())->setOverlays(&world.overlays);
                std::optional<Completer<std::optional<WorkspaceUser>>> held;
                script(world, card.read, held);
                int messages = 0;
                std::optional<Pending<>> shown;
                // What the caller knows is made poorer than what the read brings: no job title,
                // and an about of three spaces. That is how the checks can tell a refreshed card
                // from one still showing the caller's copy.
                WorkspaceUser known = anna();
                known.jobTitle.reset();
                known.about = QStringLiteral("   ");
                const RenderResult result = harness.render(
                    peopleFixture("OverlayBackdrop.qml"),
                    {.size = size.size,
                     .screenshotName = shot(QStringLiteral("user-profile-card-%1%2")
                                                .arg(QLatin1String(card.name), QLatin1String(size.suffix)),
                                            theme),
                     .prepare = [&](QQuickItem &root) {
                         stillOverlays(root);
                         // The pending result finishes when the card has closed. It is kept
                         // outside both callbacks because this one opens the card and the
                         // inspecting one closes it and waits for the end.
                         shown.emplace(UserProfileCard::show(
                             world.overlays, world.directory, world.clock, QStringLiteral("u1"),
                             card.known ? std::optional(known) : std::nullopt, [&] { ++messages; }));
                         // With a held read, the card's appearance is all there is to wait for, as
                         // its loading would never end. In the other states the wait goes on until
                         // loading is over, so the picture does not catch the moment in between.
                         ASSERT_TRUE(runUntil([&] {
                             QQuickItem *box = findItem(root, "user-profile-card");
                             return box && (card.read == Read::held
                                            || !box->property("model").value<QObject *>()->property("loading").toBool());
                         }));
                     },
                     .inspect = [&](QQuickItem &root) {
                         QQuickWindow &window = *root.window();
                         QQuickItem *box = findItem(root, "user-profile-card");
                         ASSERT_NE(box, nullptr);
                         // The limit is the same for both window sizes: the card may not grow with
                         // the wide window, and in the narrow one of 480 it must still leave a
                         // margin.
                         EXPECT_LE(sceneRect(box).width(), 360);
                         QQuickItem *unavailable = findItem(root, "user-profile-unavailable");
                         // The empty text in the table doubles as the flag for "a person is
                         // shown", so a state without a person must be given a text.
                         const bool withPerson = card.unavailable[0] == '\0';
                         EXPECT_EQ(unavailable->isVisible(), !withPerson);
                         if (!withPerson) {
                             // The expected text is Cyrillic and is decoded as UTF-8; the Latin-1
                             // reading used for the state names would garble it.
                             EXPECT_EQ(unavailable->property("text").toString(), QString::fromUtf8(card.unavailable));
                             EXPECT_FALSE(findItem(root, "user-profile-message")->isVisible());
                             // Esc has to close the card even when there is no person and so no
                             // "Написать" to press. The return skips the checks that need a
                             // person.
                             sendKey(window, Qt::Key_Escape);
                             ASSERT_TRUE(shown->waitDone());
                             return;
                         }
                         QQuickItem *avatar = findItem(root, "user-profile-avatar");
                         EXPECT_EQ(sceneRect(avatar).size(), QSizeF(88, 88));
                         QQuickItem *name = findItem(root, "user-profile-name");
                         EXPECT_EQ(name->property("text").toString(), QStringLiteral("Анна Смирнова"));
                         QQuickItem *job = findItem(root, "user-profile-job-title");
                         QQuickItem *about = findItem(root, "user-profile-about");
                         // The stale card keeps what the caller knew: no job title, a blank about.
                         EXPECT_EQ(job->isVisible(), !card.stale);
                         // In the stale state this also shows that an about of nothing but spaces
                         // counts as empty and takes no room on the card.
                         EXPECT_EQ(about->isVisible(), !card.stale);
                         if (!card.stale)
                             EXPECT_EQ(job->property("text").toString(), QStringLiteral("Ведущий дизайнер интерфейсов"));
                         EXPECT_EQ(findItem(root, "user-profile-stale")->isVisible(), card.stale);
                         // Checked in both cases without a condition: the caller's copy lost its
                         // job title and about but kept its email.
                         EXPECT_EQ(findItem(root, "user-profile-email")->property("text").toString(),
                                   QStringLiteral("anna.smirnova@example.com"));
                         QQuickItem *message = findItem(root, "user-profile-message");
                         QQuickItem *close = findItem(root, "user-profile-close");
                         ASSERT_TRUE(message->isVisible() && close->isVisible());
                         QAccessibleInterface *messageNode = QAccessible::queryAccessibleInterface(message);
                         EXPECT_EQ(messageNode->text(QAccessible::Name), QStringLiteral("Написать"));
                         QAccessibleInterface *closeNode = QAccessible::queryAccessibleInterface(close);
                         EXPECT_EQ(closeNode->text(QAccessible::Name), QStringLiteral("Закрыть"));
                         // Reading order: "Написать", then "Закрыть".
                         EXPECT_TRUE(message->hasActiveFocus());
                         sendKey(window, Qt::Key_Tab);
                         EXPECT_TRUE(close->hasActiveFocus());
                         if (QLatin1String(card.name) == QLatin1String("known")) {
                             // "Написать": the card closes, then the action runs.
                             sendKey(window, Qt::Key_Backtab);
                             sendKey(window, Qt::Key_Return);
                             ASSERT_TRUE(shown->waitDone());
                             // Counted after the wait above, because the action runs once the card
                             // has closed; right after the key press it could still be 0.
                             EXPECT_EQ(messages, 1);
                         } else {
                             sendKey(window, Qt::Key_Escape);
                             ASSERT_TRUE(shown->waitDone());
                             EXPECT_EQ(messages, 0);
                         }
                     }});
                ASSERT_TRUE(result.ok()) << result.report().toStdString();
                // A held read still has a coroutine waiting on it, though its card is closed by
                // now. It is answered here and the drain below lets it finish while the world it
                // refers to still exists.
                if (held)
                    held->complete(std::nullopt);
                drain();
                // The world ends with this pass but the engine lives on, so the engine must let go
                // of the overlay host first.
                UiKit::forEngine(harness.engine())->setOverlays(nullptr);
            }
        }
    }
}

} // namespace
