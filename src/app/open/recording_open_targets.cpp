// The recording places for `--open`: "recordings" pushes the recording history of the first
// listed gazebo (or "recordings:<title>" of that listed gazebo); "recording" opens that gazebo's
// first ready recording on its transcript tab and "recording-summary" on its summary tab (each
// also with ":<title>"); "group-recordings" pushes the recordings tab of the first group's
// gazebo as a page of its own, as the group's information will show it.

#include "app/open/open_target.h"

#include "app/root/quillora_app.h"
#include "core/async/spawn.h"
#include "core/time/clock.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/gazebos/recordings/group_gazebo_recordings_model.h"
#include "features/gazebos/recordings/recording_history_opener.h"
#include "features/gazebos/recordings/recording_summary_model.h"
#include "features/gazebos/screens/gazebo_screen_rows.h"
#include "ui/kit/page_stack.h"

#include <QPointer>
#include <QTextStream>

#include <memory>

namespace quillora {

namespace {

// 200 polls of 50 ms give the store about ten seconds to load before `targetGazebo` gives up.
constexpr int kLoadPolls = 200;
constexpr Duration kLoadPoll = std::chrono::milliseconds(50);
// How long a pushed page takes to settle.
constexpr Duration kRecordingSettle = std::chrono::milliseconds(300);

enum class RecordingPlace { list, transcript, summary };

// Shared by the coroutine that opens the page and the `shown` test that the runner polls. Both
// hold it through a shared pointer, so it stays valid whichever of them ends first.
struct RecordingOpening {
    // `openHistory` fills `history` and `openGroupTab` fills `page`. Both turn null by themselves
    // when the model is destroyed, which makes the `shown` test false instead of leaving it a
    // dangling pointer.
    QPointer<RecordingHistoryModel> history;
    QPointer<QObject> page;
    // True from just before the push until its await returns; `openedAt` means something only once
    // this has been set.
    bool open = false;
    Instant openedAt;
};

// The coroutines run after the target has given its result, so they cannot return an error any
// more. The reason is printed here, and the runner itself ends at its time limit because `shown`
// never holds.
void say(const QString &text)
{
    QTextStream(stderr) << "--open: " << text << Qt::endl;
}

// The gazebo the target names: the listed one titled `title`, else the first listed one; with
// `group`, the first gazebo of a group chat. Waits for the store's first load.
QCoro::Task<std::optional<Gazebo>> targetGazebo(QPointer<QuilloraApp> root, Clock *clock,
                                               QString title, bool group)
{
    // The root is tested again after each sleep, since the application may go away while the
    // coroutine is suspended. The clock is a plain pointer and has to outlive the wait.
    for (int poll = 0; root && poll < kLoadPolls; ++poll) {
        GazeboStore &store = root->gazebos();
        // A list that is loaded but loading again is waited for too, so the choice is made from a
        // settled list.
        if (store.isLoaded() && !store.isLoading()) {
            for (const Gazebo &gazebo : store.gazebos()) {
                // An empty title matches any gazebo, so the first suitable one is taken. For a
                // group the chat id decides and `isListed` is not asked.
                if (group ? gazebo.chatId.has_value() && (title.isEmpty() || gazebo.title == title)
                          : GazeboScreenRows::isListed(gazebo)
                                && (title.isEmpty() || gazebo.title == title))
                    co_return gazebo;
            }
            // With the list settled, a missing gazebo ends the search at once instead of using up
            // the remaining polls.
            co_return std::nullopt;
        }
        co_await clock->sleep(kLoadPoll);
    }
    // The time ran out or the root is gone. Callers cannot tell this from a list without a match
    // and print the same message.
    co_return std::nullopt;
}

// Its arguments are taken by value because the coroutine goes on after the function that spawned
// it has returned.
QCoro::Task<> openHistory(std::shared_ptr<RecordingOpening> opening, QPointer<QuilloraApp> root,
                          Clock *clock, QString title, RecordingPlace place)
{
    const std::optional<Gazebo> gazebo = co_await targetGazebo(root, clock, title, false);
    if (!gazebo) {
        say(title.isEmpty() ? QStringLiteral("no gazebo is listed")
                            : QStringLiteral("no listed gazebo \"%1\"").arg(title));
        co_return;
    }
    // The wait for the gazebo may have outlived the application or its page stack.
    if (!root || !root->pages())
        co_return;
    RecordingHistoryStart start;
    start.gazeboId = gazebo->id;
    if (place != RecordingPlace::list) {
        // The first ready session of the gazebo.
        try {
            // One request is made, and just the sessions it returns are searched.
            const GazeboRecordingSessionPage page =
                co_await root->gazebos().recordingSessions(gazebo->id, std::nullopt);
            for (const GazeboRecordingSessionSummary &session : page.sessions) {
                if (session.availability == GazeboRecordingAvailability::ready) {
                    start.initialSession = session;
                    break;
                }
            }
        } catch (const std::exception &) {
        }
        // A request that threw ends up here as well, with no session chosen, and is reported as
        // having no ready recording.
        if (!start.initialSession) {
            say(QStringLiteral("no ready recording in \"%1\"").arg(gazebo->title));
            co_return;
        }
        start.initialShowSummary = place == RecordingPlace::summary;
    }
    // Asked again because the request for the sessions suspended the coroutine after the previous
    // test.
    if (!root)
        co_return;
    // Set before the await, as the `shown` test has to hold while the push is still pending.
    opening->open = true;
    opening->openedAt = clock->now();
    co_await openRecordingHistory(*root->pages(), root->gazebos(), *clock, createQtMediaPlayback,
                                  std::move(start), [opening](RecordingHistoryModel *model) {
                                      // Hands the model over while the call is still awaited;
                                      // without it `historyShown` would have nothing to ask.
                                      opening->history = model;
                                  });
    // After the await returns, the test can no longer hold, so the history counts as shown only
    // while the call is pending.
    opening->open = false;
}

bool historyShown(const RecordingOpening &opening, Clock &clock, RecordingPlace place)
{
    const RecordingHistoryModel *history = opening.history;
    // With the 300 ms settle time, a poll 250 ms after opening still says no, and one at 300 ms
    // goes on to the test of the place.
    if (!opening.open || !history || clock.now() - opening.openedAt < kRecordingSettle)
        return false;
    switch (place) {
    case RecordingPlace::list:
        // Whatever state follows loading will do, so the list need not hold any recordings.
        return history->listState() != QStringLiteral("loading");
    case RecordingPlace::transcript:
        // Stricter than the list: any state other than "shown" keeps the runner waiting up to its
        // limit.
        return history->transcriptState() == QStringLiteral("shown");
    case RecordingPlace::summary:
        // The summary's model may not exist yet, and that counts as not shown.
        return history->summary() && !history->summary()->loading();
    }
    return false;
}

OpenResult openRecordingPlace(OpenTargetContext &context, RecordingPlace place)
{
    // Tested before anything is spawned, so this failure reaches the runner at once as an error.
    if (!context.root || !context.root->pages())
        return OpenResult::failed(QStringLiteral("no page stack to show the recordings on"));
    auto opening = std::make_shared<RecordingOpening>();
    spawn(openHistory(opening, QPointer(context.root), &context.clock, context.argument, place),
          "open a gazebo's recordings");
    // The context lives only for the duration of the `open` call, so the test captures the clock's
    // address and the shared state instead of the context.
    return OpenResult::showing([opening, clock = &context.clock, place] {
        return historyShown(*opening, *clock, place);
    });
}

QCoro::Task<> openGroupTab(std::shared_ptr<RecordingOpening> opening, QPointer<QuilloraApp> root,
                           Clock *clock, QString title)
{
    const std::optional<Gazebo> gazebo = co_await targetGazebo(root, clock, title, true);
    // The message covers a group without a match and a wait that ran out; the chat id is needed
    // below to build the model.
    if (!gazebo || !gazebo->chatId) {
        say(QStringLiteral("no group gazebo"));
        co_return;
    }
    if (!root || !root->pages() || !root->overlays())
        co_return;
    // A row opens the history on its session, as the group's information will.
    PageStack *pages = root->pages();
    // The row callback keeps plain pointers, so the root and its page stack have to outlive the
    // model.
    QuilloraApp *services = root.data();
    auto model = std::make_unique<GroupGazeboRecordingsModel>(
        root->gazebos(), *gazebo->chatId, true, *root->overlays(),
        [services, pages](const QString &gazeboId, const GazeboRecordingSessionSummary &session) {
            RecordingHistoryStart start;
            start.gazeboId = gazeboId;
            start.initialSession = session;
            // The callback is an ordinary function and cannot await, so the history's push is
            // spawned on its own.
            spawn(openRecordingHistory(*pages, services->gazebos(), services->clock(),
                                       createQtMediaPlayback, std::move(start)),
                  "open a group's recording");
        });
    // Recorded before the push, so the `shown` test can follow the model's loading as soon as the
    // page is up.
    opening->page = model.get();
    PageRequest request;
    request.source = QUrl(
        QStringLiteral("qrc:/Quillora/features/gazebos/recordings/GroupGazeboRecordingsPage.qml"));
    // The page receives a bare pointer; the model stays owned by this coroutine for as long as the
    // push is awaited.
    request.properties = {{QStringLiteral("model"), QVariant::fromValue<QObject *>(model.get())},
                          {QStringLiteral("heading"), gazebo->title}};
    request.key = QStringLiteral("group-gazebo-recordings-page");
    opening->open = true;
    opening->openedAt = clock->now();
    // A refused push is caught here so that the lines below still reset `open` and dispose of the
    // model.
    try {
        co_await root->pages()->push(std::move(request));
    } catch (const PageStackException &) {
        say(QStringLiteral("the group's recordings could not be shown"));
    }
    opening->open = false;
    // Deletion is left to the event loop, so code still finishing with the page in this turn does
    // not lose the model under it.
    model.release()->deleteLater();
}

OpenResult openGroupRecordings(OpenTargetContext &context)
{
    if (!context.root || !context.root->pages())
        return OpenResult::failed(QStringLiteral("no page stack to show the recordings on"));
    auto opening = std::make_shared<RecordingOpening>();
    spawn(openGroupTab(opening, QPointer(context.root), &context.clock, context.argument),
          "open a group's recordings");
    return OpenResult::showing([opening, clock = &context.clock] {
        // The cast gives null both before the model is made and after it is deleted, and the test
        // below then says no.
        const auto *tab = qobject_cast<GroupGazeboRecordingsModel *>(opening->page.data());
        return opening->open && tab && clock->now() - opening->openedAt >= kRecordingSettle
               && tab->state() == QStringLiteral("ready")
               && tab->listState() != QStringLiteral("loading");
    });
}

} // namespace

} // namespace quillora

// Both forms of a name share one function: without a value the argument is empty, which
// `targetGazebo` reads as the first listed gazebo.
QUILLORA_OPEN_TARGET(recordingsTarget, {
    .name = QStringLiteral("recordings"),
    .argument = {},
    .description = QStringLiteral("the recording history of the first listed gazebo"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openRecordingPlace(context, quillora::RecordingPlace::list);
    },
})

QUILLORA_OPEN_TARGET(recordingsTitledTarget, {
    .name = QStringLiteral("recordings"),
    .argument = QStringLiteral("title"),
    .description = QStringLiteral("the recording history of the listed gazebo with this title"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openRecordingPlace(context, quillora::RecordingPlace::list);
    },
})

QUILLORA_OPEN_TARGET(recordingTarget, {
    .name = QStringLiteral("recording"),
    .argument = {},
    .description = QStringLiteral("the first ready recording of the first listed gazebo, transcript tab"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openRecordingPlace(context, quillora::RecordingPlace::transcript);
    },
})

QUILLORA_OPEN_TARGET(recordingTitledTarget, {
    .name = QStringLiteral("recording"),
    .argument = QStringLiteral("title"),
    .description = QStringLiteral("the first ready recording of the listed gazebo with this title"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openRecordingPlace(context, quillora::RecordingPlace::transcript);
    },
})

QUILLORA_OPEN_TARGET(recordingSummaryTarget, {
    .name = QStringLiteral("recording-summary"),
    .argument = {},
    .description = QStringLiteral("the first ready recording of the first listed gazebo, summary tab"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openRecordingPlace(context, quillora::RecordingPlace::summary);
    },
})

QUILLORA_OPEN_TARGET(recordingSummaryTitledTarget, {
    .name = QStringLiteral("recording-summary"),
    .argument = QStringLiteral("title"),
    .description = QStringLiteral("the summary tab of the first ready recording of that gazebo"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openRecordingPlace(context, quillora::RecordingPlace::summary);
    },
})

QUILLORA_OPEN_TARGET(groupRecordingsTarget, {
    .name = QStringLiteral("group-recordings"),
    .argument = {},
    .description = QStringLiteral("the recordings tab of the first group's gazebo, as a page"),
    .open = [](quillora::OpenTargetContext &context) {
        // This name is registered without a value, so the title passed on is empty and the first
        // gazebo with a chat is taken.
        return quillora::openGroupRecordings(context);
    },
})
