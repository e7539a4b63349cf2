// The recording screens drawn in both themes over the real gazebo store on the fake server: the
// history's list bodies (and narrow), a session's transcript tab with the player (lanes, the
// playhead, the active line) in its states (and narrow), the summary tab in its states, and a
// group's recordings tab; with the keys, accessible names and keyboard a person uses.

#include "../../ui/kit/kit_render_support.h"
#include "../../ui/kit/render_input.h"
#include "../recordings/recording_fixture.h"
#include "fake_overlays.h"
#include "features/gazebos/recordings/group_gazebo_recordings_model.h"
#include "features/gazebos/recordings/recording_history_model.h"
#include "features/gazebos/recordings/recording_player_model.h"
#include "features/gazebos/recordings/recording_summary_model.h"
#include "render_harness.h"
#include "ui/kit/qml_types/app_theme.h"

#include <QAccessible>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// One page serves the first three tests: whether it shows the list, a transcript or a summary
// depends on the model it is given.
const QString kHistory =
    QStringLiteral("qrc:/Quillora/features/gazebos/recordings/GazeboRecordingHistoryScreen.qml");
const QString kGroupPage =
    QStringLiteral("qrc:/Quillora/features/gazebos/recordings/GroupGazeboRecordingsPage.qml");

// The suffix goes before the theme, so "gazebo-recordings-list" with "-narrow" gives
// "gazebo-recordings-list-narrow-" and then the theme's name. Sizes and themes need distinct names
// here, or one picture would stand for two cases.
QString shotOf(const QString &base, const Themed &theme, const char *suffix = "")
{
    return pictureName(
        QStringLiteral("%1%2-%3").arg(base, QLatin1String(suffix), QLatin1String(theme.name)));
}

// Asks Qt's accessibility layer, so the checks see the name a screen reader would. A null item or
// one without an interface gives an empty string, so a missing control shows up as a failed
// comparison and not a crash.
QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return node ? node->text(QAccessible::Name) : QString();
}

// Adds seeded sessions, a model builder and a drawing helper to the recording fixture. The tests
// follow one cycle: prepare the fake server's state, make the model, let it settle, draw it and
// inspect the live items, then put back what the next round relies on.
class RecordingsRender : public RecordingFixture {
protected:
    // The demo's three sessions: ready with speech, still processing, expired.
    void seedSessions()
    {
        session("rec-processing", "pending", 60);
        session("rec-ready", "ready", 60 * 26);
        session("rec-expired", "expired", 60 * 24 * 40);
        // Speech and lines cover the same four spans, so one position picks both: 100000 ms lies
        // in 70000 to 250000, which is sp-2 and ln-2. The spans leave gaps (65000 to 70000, for
        // instance), and the last one ends at 760000 ms, the length the transcript test gives its
        // player.
        transcript("rec-ready", "ready", "ready",
                   Json::array({speech("sp-1", "u2", "Борис Иванов", 0, 65000),
                                speech("sp-2", "u3", "Вера Кузнецова", 70000, 250000),
                                speech("sp-3", "u2", "Борис Иванов", 260000, 520000),
                                speech("sp-4", "u3", "Вера Кузнецова", 530000, 760000)}),
                   Json::array({line("ln-1", "u2", "Борис Иванов", 0, 65000,
                                     "Доброе утро! Начнём с итогов прошлой недели."),
                                line("ln-2", "u3", "Вера Кузнецова", 70000, 250000,
                                     "Релиз 2.4 ушёл в пятницу, обращений в поддержку меньше."),
                                line("ln-3", "u2", "Борис Иванов", 260000, 520000,
                                     "Отлично. Тогда на этой неделе берём в работу поиск по файлам."),
                                line("ln-4", "u3", "Вера Кузнецова", 530000, 760000,
                                     "Договорились. Оценку пришлю к среде.")}));
        // These two sessions have no speech and no lines; their pages have only statuses to show.
        transcript("rec-processing", "pending", "processing");
        transcript("rec-expired", "failed", "expired");
        // Only the ready session gets a replay address.
        playback("rec-ready");
    }
    // Builds the history model and settles before returning, so callers can check its state at
    // once. Server data and planned failures must therefore be in place before the call. Without a
    // session id no session is preselected; `summary` picks the tab to start on.
    std::unique_ptr<RecordingHistoryModel> history(std::optional<QString> sessionId = {},
                                                   bool summary = false)
    {
        RecordingHistoryStart start;
        start.gazeboId = gazeboId;
        start.initialSessionId = sessionId;
        start.initialShowSummary = summary;
        auto model = std::make_unique<RecordingHistoryModel>(*store, std::move(start), h.clock,
                                                             media.factory());
        settle();
        return model;
    }
    // Hands the model to the page as its initial "model" property. Only a raw pointer is passed,
    // so the caller keeps ownership and the model must live until the call returns. `inspect` gets
    // the root item of the page while it is still loaded, which is what lets tests send keys to
    // it.
    RenderResult draw(QObject *model, const QString &source, QSize size, const QString &shot,
                      std::function<void(QQuickItem &)> inspect = {})
    {
        return harness.render(source, {.size = size,
                                       .initialProperties = {{QStringLiteral("model"),
                                                              QVariant::fromValue(model)}},
                                       .screenshotName = shot,
                                       .inspect = std::move(inspect)});
    }

    // A member of the derived class, so it is destroyed before the fixture's own members, while
    // the store that the drawn models refer to still exists.
    RenderHarness harness;
};

// Draws each body of the history list, then uses the keyboard on the wide list to enter a session
// and come back.
TEST_F(RecordingsRender, HistoryListBodies)
{
    // Leaves before anything is seeded or drawn, so an OpenGL run produces no pictures from this
    // test.
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    seedSessions();
    for (const Themed &theme : kThemes) {
        // The theme belongs to the engine, so it has to be switched on the harness's own engine,
        // before the page is drawn.
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const char *body : {"list", "loading", "empty", "failed"}) {
            SCOPED_TRACE(std::string(body) + " " + theme.name);
            const QString name = QString::fromLatin1(body);
            // A copy to restore after the round, because the "empty" round clears the sessions
            // that later rounds and the second theme need.
            auto saved = state.recordingSessions;
            if (name == u"empty")
                state.recordingSessions.clear();
            // Set up before the model exists: the model asks for the sessions without any further
            // call from the test, so a failure arranged later could miss that request.
            if (name == u"failed")
                server.failNext(sessionsPath(), 503, QStringLiteral("recordings_unavailable"));
            // Keeps the answer back, which leaves the model in its loading state for as long as
            // the picture takes.
            if (name == u"loading")
                server.hold(sessionsPath());
            // Built by hand and not through history(), which settles at once; the held round has
            // to wait for its request instead.
            RecordingHistoryStart start;
            start.gazeboId = gazeboId;
            auto model = std::make_unique<RecordingHistoryModel>(*store, start, h.clock,
                                                                 media.factory());
            // Waiting for the held request proves that the model has really asked, so "loading" is
            // not just the state before any request was sent.
            if (name == u"loading")
                ASSERT_TRUE(server.waitForHeld(1, sessionsPath()));
            else
                settle();
            // The body names double as the expected states: with the sessions cleared, for
            // instance, the model must report "empty".
            EXPECT_EQ(model->listState(), name);
            // Only the filled list is drawn narrow as well. The wide size comes first, and both
            // sizes draw the same model.
            const QList<std::pair<QSize, const char *>> sizes =
                name == u"list" ? QList<std::pair<QSize, const char *>>{{QSize(1280, 720), ""},
                                                                       {QSize(480, 800), "-narrow"}}
                                : QList<std::pair<QSize, const char *>>{{QSize(1280, 720), ""}};
            for (const auto &[size, suffix] : sizes) {
                const RenderResult result = draw(
                    model.get(), kHistory, size,
                    shotOf(QStringLiteral("gazebo-recordings-") + name, theme, suffix),
                    [&](QQuickItem &root) {
                        QQuickWindow &window = *root.window();
                        QQuickItem *back = findItem(root, "gazebo-recording-history-back");
                        // The ASSERT macros return from this lambda only, not from the test. Here
                        // they guard the pointers used below.
                        ASSERT_NE(back, nullptr);
                        EXPECT_EQ(accessibleName(back), QStringLiteral("Назад"));
                        if (name == u"failed") {
                            EXPECT_NE(findItem(root, "gazebo-recording-history-retry"), nullptr);
                        }
                        // The keyboard part runs once, on the wide list. It ends with the model
                        // back in list mode, which the narrow picture drawn next depends on.
                        if (name != u"list" || suffix[0] != '\0')
                            return;
                        QQuickItem *row = findItem(root, "recording-session-rec-ready");
                        ASSERT_NE(row, nullptr);
                        const QString title = row->property("title").toString();
                        // Checks the shape only: day, month and four-digit year, two spaces, then
                        // hours and minutes. The title found here then serves as the expected
                        // start of the accessible name.
                        EXPECT_TRUE(QRegularExpression(QStringLiteral(
                                        "^\\d\\d\\.\\d\\d\\.\\d{4}  \\d\\d:\\d\\d$")).match(title).hasMatch())
                            << title.toStdString();
                        EXPECT_EQ(accessibleName(row), title + QStringLiteral(", Готова"));
                        EXPECT_EQ(row->property("subtitle").toString(), QStringLiteral("Готова"));
                        // Enter opens the session; Esc (the page's hold) goes back to the list.
                        row->forceActiveFocus();
                        // Keys go to the focused item, hence the forced focus on the row first.
                        sendKey(window, Qt::Key_Return);
                        drain();
                        EXPECT_TRUE(model->sessionMode());
                        // Opening a session changes the mode inside the same model; the page must
                        // not be given another one.
                        EXPECT_TRUE(root.property("model").value<QObject *>() == model.get());
                        QVariant held;
                        // A QML function hands its result back as a QVariant, so the return
                        // argument must have that type. True means the page used up the back step
                        // itself, here by leaving the session, so the page stays.
                        QMetaObject::invokeMethod(&root, "holdPop", Q_RETURN_ARG(QVariant, held));
                        EXPECT_TRUE(held.toBool());
                        EXPECT_FALSE(model->sessionMode());
                    });
                ASSERT_TRUE(result.ok()) << result.report().toStdString();
            }
            // Let go only after the picture, and before settling, so the request can finish while
            // its model is alive and the path is not still held in the next round.
            if (name == u"loading")
                server.release(sessionsPath());
            settle();
            model.reset();
            state.recordingSessions = saved;
        }
    }
}

// Draws the transcript tab for a paused player, two sessions without a transcript, and a replay
// that fails to open. The narrow transcript round then works the controls by keyboard.
TEST_F(RecordingsRender, TranscriptTabStates)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    seedSessions();
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const char *kind : {"transcript", "processing", "statuses", "error"}) {
            SCOPED_TRACE(std::string(kind) + " " + theme.name);
            const QString name = QString::fromLatin1(kind);
            // The "transcript" and "error" rounds share the ready session and differ only in its
            // replay address.
            const QString sessionId = name == u"processing" ? QStringLiteral("rec-processing")
                                      : name == u"statuses" ? QStringLiteral("rec-expired")
                                                            : QStringLiteral("rec-ready");
            // An http address makes the replay fail once the player is toggled. The other branch
            // sets the usual address again each round, because "error" comes last in a theme and
            // would otherwise spoil the next theme's "transcript" round.
            if (name == u"error")
                playback("rec-ready", QStringLiteral("http://cdn.example.com/r.m4a"));
            else
                playback("rec-ready");
            auto model = history(sessionId);
            // Holds for all four kinds: a processing or expired session also counts as shown, with
            // its statuses in place of lines.
            ASSERT_EQ(model->transcriptState(), QStringLiteral("shown"));
            RecordingPlayerModel *player = model->player();
            ASSERT_NE(player, nullptr);
            if (name == u"transcript" || name == u"error") {
                // The first toggle starts the opening. No scripted player exists for this model
                // until its factory has been called, so settling must come before media.last() is
                // used.
                player->toggle();
                settle();
                if (name == u"transcript") {
                    ASSERT_TRUE(media.last());
                    // The scripted player never opens by itself; this completes the opening with a
                    // length of 760000 ms, shown later as 12:40.
                    media.last()->initialise(760000);
                    settle();
                    // Moves playback to 100000 ms, then the second toggle pauses it there, so the
                    // picture has a fixed playhead and the button offers to play again.
                    media.last()->moveTo(100000);
                    player->toggle();
                    settle();
                    // Lines count from zero: 100000 ms falls within ln-2, the second line, so the
                    // index is 1.
                    EXPECT_EQ(player->activeLine(), 1);
                } else {
                    EXPECT_TRUE(player->failed());
                }
            }
            const QList<std::pair<QSize, const char *>> sizes =
                name == u"transcript"
                    ? QList<std::pair<QSize, const char *>>{{QSize(1280, 720), ""},
                                                            {QSize(480, 800), "-narrow"}}
                    : QList<std::pair<QSize, const char *>>{{QSize(1280, 720), ""}};
            for (const auto &[size, suffix] : sizes) {
                const RenderResult result = draw(
                    model.get(), kHistory, size,
                    shotOf(QStringLiteral("gazebo-recording-") + name, theme, suffix),
                    [&](QQuickItem &root) {
                        QQuickItem *toggle = findItem(root, "recording-replay-toggle");
                        ASSERT_NE(toggle, nullptr);
                        // The play label is right for every kind, since nothing is playing: the
                        // transcript round was paused, the error round failed, and the others were
                        // never started.
                        EXPECT_EQ(accessibleName(toggle), QStringLiteral("Воспроизвести"));
                        EXPECT_EQ(accessibleName(findItem(root, "gazebo-recording-player")),
                                  QStringLiteral("Плеер записи беседки"));
                        EXPECT_EQ(accessibleName(findItem(root, "gazebo-recording-tab-transcript")),
                                  QStringLiteral("Транскрипция"));
                        EXPECT_EQ(accessibleName(findItem(root, "gazebo-recording-tab-summary")),
                                  QStringLiteral("Итоги"));
                        if (name == u"transcript") {
                            // 100000 ms is 1:40 and 760000 ms is 12:40.
                            EXPECT_EQ(findItem(root, "recording-replay-time")->property("text"),
                                      QStringLiteral("1:40 / 12:40"));
                            QQuickItem *stretch = findItem(root, "speech-segment-sp-2");
                            ASSERT_NE(stretch, nullptr);
                            EXPECT_GE(stretch->width(), 2);
                            QQuickItem *lineRow = findItem(root, "transcript-segment-ln-2");
                            ASSERT_NE(lineRow, nullptr);
                            EXPECT_TRUE(findItem(root, "recording-playhead")->isVisible());
                            // After the last picture (the narrow one) of this model.
                            if (suffix[0] == '\0')
                                return;
                            // The keyboard: Space on the control plays, Enter on a line plays
                            // from it, and the arrow keys move between the two tabs.
                            QQuickWindow &window = *root.window();
                            toggle->forceActiveFocus();
                            sendKey(window, Qt::Key_Space);
                            drain();
                            // Space resumes the player that was paused before drawing.
                            EXPECT_TRUE(player->playing());
                            QQuickItem *last = findItem(root, "transcript-segment-ln-4");
                            ASSERT_NE(last, nullptr);
                            last->forceActiveFocus();
                            sendKey(window, Qt::Key_Return);
                            drain();
                            // 530000 is where ln-4 starts, written the way ScriptedPlayback::seek
                            // logs it, so Enter on a line must seek to that line's start.
                            EXPECT_TRUE(media.log.contains(QStringLiteral("seek 530000")));
                            findItem(root, "gazebo-recording-tab-transcript")->forceActiveFocus();
                            // Leaves the model on the summary tab and the player playing, which is
                            // why this whole part waits until no picture of the model is left to
                            // draw.
                            sendKey(window, Qt::Key_Right);
                            drain();
                            EXPECT_TRUE(model->showSummary());
                        }
                        if (name == u"error")
                            EXPECT_TRUE(findItem(root, "recording-replay-error")->isVisible());
                        // The control of the expired session is still present and named, but
                        // cannot be used.
                        if (name == u"statuses")
                            EXPECT_FALSE(toggle->isEnabled());
                    });
                ASSERT_TRUE(result.ok()) << result.report().toStdString();
            }
            // The model goes first, so whatever its removal leaves queued can run in settle()
            // before the next round changes the server's data. `player` came from this model and
            // must not be used after this.
            model.reset();
            settle();
        }
    }
}

// Draws the summary tab in four states and opens and closes the text menu on the ready one.
TEST_F(RecordingsRender, SummaryTabStates)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    seedSessions();
    // "decisions" holds a single object while the other sections hold arrays, so the ready round
    // covers both forms.
    const Json ready{{"sessionId", "rec-ready"}, {"version", 1}, {"status", "ready"},
                     {"content",
                      {{"recap", Json::array({Json{{"text", "Команда подвела итоги релиза 2.4 и выбрала следующую задачу."}}})},
                       {"decisions", Json{{"text", "На этой неделе делаем поиск по файлам."}}},
                       {"agreements", Json::array({Json{{"text", "Вера Кузнецова пришлёт оценку к среде."}}})},
                       {"openQuestions", Json::array({Json{{"text", "Кто дежурит в выходные?"}}})}}}};
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const char *kind : {"ready", "pending", "unavailable", "failed"}) {
            SCOPED_TRACE(std::string(kind) + " " + theme.name);
            const QString name = QString::fromLatin1(kind);
            // Clears what the previous round stored. "unavailable" has no branch below: having no
            // summary for the session is that case.
            state.summaries.remove("rec-ready");
            if (name == u"ready")
                state.summaries.insert("rec-ready", ready);
            else if (name == u"pending")
                state.summaries.insert("rec-ready", Json{{"sessionId", "rec-ready"},
                                                         {"version", 1}, {"status", "pending"}});
            else if (name == u"failed")
                server.failNext(summaryPath("rec-ready"), 500, QStringLiteral("internal"));
            // Opens the session directly on its summary tab. The summary is requested during this
            // call, so the state and the planned failure above must come before it.
            auto model = history(QStringLiteral("rec-ready"), true);
            ASSERT_NE(model->summary(), nullptr);
            const RenderResult result = draw(
                model.get(), kHistory, QSize(1280, 720),
                shotOf(QStringLiteral("gazebo-recording-summary-") + name, theme),
                [&](QQuickItem &root) {
                    QQuickItem *refresh = findItem(root, "recording-summary-refresh");
                    ASSERT_NE(refresh, nullptr);
                    EXPECT_EQ(accessibleName(refresh), QStringLiteral("Обновить"));
                    QQuickItem *panel = findItem(root, "recording-summary-panel");
                    ASSERT_NE(panel, nullptr);
                    // The refresh control and the panel are required in all four states; only the
                    // ready one has text to click.
                    if (name != u"ready")
                        return;
                    // A right click on a text opens its menu; Escape closes it.
                    QQuickItem *text = findItem(root, "recording-summary-text");
                    ASSERT_NE(text, nullptr);
                    QQuickWindow &window = *root.window();
                    // A real mouse event sent to the window, so the text must be reachable at its
                    // centre and not covered by another item.
                    QTest::mouseClick(&window, Qt::RightButton, Qt::NoModifier,
                                      centreOf(text).toPoint());
                    drain();
                    // The menu's state is kept on the panel's parent, not on the panel. A non-null
                    // menuTarget means the menu is open for an item, and Escape must set it back
                    // to null. Moving the panel under another parent would break this lookup.
                    QQuickItem *owner = panel->parentItem();
                    EXPECT_NE(owner->property("menuTarget").value<QObject *>(), nullptr);
                    sendKey(window, Qt::Key_Escape);
                    drain();
                    EXPECT_EQ(owner->property("menuTarget").value<QObject *>(), nullptr);
                });
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            model.reset();
            settle();
        }
    }
}

// Draws a group's recordings tab, which finds its gazebo through the chat id.
TEST_F(RecordingsRender, GroupTab)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    const QString chatId = state.newId();
    const QString groupId = state.newId();
    Json group = FakeGazebosState::gazebo(groupId, QStringLiteral("Команда"), 0);
    // This link is what the model looks up: it is given chatId below, never groupId.
    group["chatId"] = toStd(chatId);
    group["recordingEnabled"] = true;
    state.seed(group);
    state.addRecordingSession(groupId, "rec-group-1", "ended", "ready", h.clock.now() - 5h);
    state.addRecordingSession(groupId, "rec-group-2", "ended", "partial", h.clock.now() - 72h);
    // Loads after seeding, so the store already knows the group when the first model is made.
    load();
    FakeOverlays overlays;
    for (const Themed &theme : kThemes) {
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        for (const char *kind : {"list", "no-gazebo", "empty"}) {
            SCOPED_TRACE(std::string(kind) + " " + theme.name);
            const QString name = QString::fromLatin1(kind);
            auto saved = state.recordingSessions;
            if (name == u"empty")
                state.recordingSessions.clear();
            // Declared before the model, whose callback writes to it by reference, so it outlives
            // the model.
            QStringList opened;
            // The "no-gazebo" round passes a fresh id that no seeded gazebo carries, so the lookup
            // finds nothing. The callback records which session the page asks to open, with no
            // real navigation.
            auto model = std::make_unique<GroupGazeboRecordingsModel>(
                *store, name == u"no-gazebo" ? state.newId() : chatId, true, overlays,
                [&](const QString &, const GazeboRecordingSessionSummary &session) {
                    opened << session.id;
                });
            settle();
            const RenderResult result = draw(
                model.get(), kGroupPage, QSize(480, 800),
                shotOf(QStringLiteral("group-gazebo-recordings-") + name, theme),
                [&](QQuickItem &root) {
                    QQuickWindow &window = *root.window();
                    if (name == u"no-gazebo") {
                        EXPECT_TRUE(findItem(root, "group-gazebo-recordings-unavailable")->isVisible());
                        return;
                    }
                    QQuickItem *toggle = findItem(root, "group-gazebo-recording-toggle");
                    ASSERT_NE(toggle, nullptr);
                    EXPECT_EQ(accessibleName(toggle), QStringLiteral("Запись"));
                    // Follows recordingEnabled, set on the seeded group. It stays checked in the
                    // "empty" round too, since clearing the sessions leaves the group itself
                    // alone.
                    EXPECT_TRUE(toggle->property("checked").toBool());
                    if (name != u"list")
                        return;
                    QQuickItem *row = findItem(root, "group-recording-rec-group-2");
                    ASSERT_NE(row, nullptr);
                    row->forceActiveFocus();
                    sendKey(window, Qt::Key_Return);
                    // Checked without draining first: the key press must reach the callback
                    // directly, and exactly once.
                    EXPECT_EQ(opened, QStringList{"rec-group-2"});
                });
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            state.recordingSessions = saved;
        }
    }
}

} // namespace
