// The gazebo places for `--open`: "gazebos" pushes the gazebos list as a page over the home (a
// click joins, as in the compact calls section). Over the calls section, "gazebo-editor" opens
// the editor for a new gazebo as its create button does, and "gazebo-editor:<title>" the editor
// of that listed gazebo; "gazebo-invite" joins the listed gazebo where people sit (or
// "gazebo-invite:<title>") and opens the invite sheet of that call, whose pick sends the
// invitation as the call screen's invite button does.

#include "app/open/open_target.h"

#include "app/root/quillora_app.h"
#include "core/async/spawn.h"
#include "core/time/clock.h"
#include "features/gazebos/call/gazebo_call_controller.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/gazebos/screens/gazebo_editor_opener.h"
#include "features/gazebos/screens/gazebo_invite_sheet.h"
#include "features/gazebos/screens/gazebo_screen_rows.h"
#include "features/home/presentation/home_view_model.h"
#include "features/users/data/user_directory_store.h"
#include "ui/kit/page_stack.h"

#include <QPointer>
#include <QTextStream>

#include <memory>

namespace quillora {

namespace {

// How long a target waits for the gazebos' first load.
constexpr int kLoadPolls = 200;
// 200 polls of 50 ms add up to about 10 seconds of sleeping, after which listedGazebo gives up and
// returns no gazebo.
constexpr Duration kLoadPoll = std::chrono::milliseconds(50);

// How long an opened dialog, sheet or page takes to settle (the overlays' fade and slide).
constexpr Duration kGazeboSettle = std::chrono::milliseconds(300);

// Links a spawned coroutine to the readiness check handed back to the runner. Both hold it through
// a shared_ptr, so it stays valid whichever of them ends first. The coroutine writes it and the
// check reads it.
struct GazeboOpening {
    bool open = false;
    Instant openedAt;

    // Called just before the dialog, sheet or page is awaited, because the coroutine resumes from
    // that await too late to report that something is on screen.
    void opened(Clock &clock)
    {
        open = true;
        openedAt = clock.now();
    }
    // Shown once it has settled and the gazebos with their people have come.
    bool shown(Clock &clock, QuilloraApp *root) const
    {
        // `open` is tested first, so `openedAt` is not read before opened() has set it. With an
        // opening at 1000 ms, a check at 1200 ms fails (200 < 300) and one at 1300 ms passes,
        // provided the store is loaded and not reloading.
        return open && clock.now() - openedAt >= kGazeboSettle && root && root->gazebos().isLoaded()
               && !root->gazebos().isLoading();
    }
};

// The listed gazebo titled `title`; without a title, the first listed one where people sit,
// else the first listed one. Waits for the store's first load.
QCoro::Task<std::optional<Gazebo>> listedGazebo(QPointer<QuilloraApp> root, Clock *clock,
                                               QString title, bool withPeople)
{
    // `root` is tested again on each pass because the application may be destroyed during the
    // sleep. The store reference is taken anew for the same reason and is not kept across the
    // co_await.
    for (int poll = 0; root && poll < kLoadPolls; ++poll) {
        GazeboStore &store = root->gazebos();
        if (store.isLoaded() && !store.isLoading()) {
            std::optional<Gazebo> first;
            for (const Gazebo &gazebo : store.gazebos()) {
                if (!GazeboScreenRows::isListed(gazebo))
                    continue;
                // With a title, the first listed gazebo that matches exactly, case included, wins.
                // `first` is not filled on this path, so an unmatched title ends in an empty
                // result and not in some other gazebo.
                if (!title.isEmpty()) {
                    if (gazebo.title == title)
                        co_return gazebo;
                    continue;
                }
                // Without `withPeople` the first listed gazebo is returned at once. With it, the
                // scan goes on past empty ones: for A (empty), B (empty), C (one person) the
                // result is C, and if C were empty too it would be A, kept in `first`.
                if (!withPeople || !store.activityFor(gazebo.id).isEmpty())
                    co_return gazebo;
                if (!first)
                    first = gazebo;
            }
            co_return first;
        }
        co_await clock->sleep(kLoadPoll);
    }
    // Reached when the polls run out or the application is gone. Callers see the same empty result
    // as for a gazebo that was not found.
    co_return std::nullopt;
}

// The lookup ends after the OpenResult has been returned, so a miss can no longer be reported
// through OpenResult::failed. It goes to stderr, and the readiness check stays false because
// opened() was not called.
void sayNoGazebo(const QString &title)
{
    QTextStream(stderr) << "--open: "
                        << (title.isEmpty() ? QStringLiteral("no gazebo is listed")
                                            : QStringLiteral("no listed gazebo \"%1\"").arg(title))
                        << Qt::endl;
}

// An empty title skips the lookup and hands the editor an empty optional, which stands for a new
// gazebo. `overlays` and `clock` are raw pointers and must outlive this coroutine; `root` and
// `home` are guarded.
QCoro::Task<> openEditor(std::shared_ptr<GazeboOpening> opening, QPointer<QuilloraApp> root,
                         Overlays *overlays, QPointer<HomeViewModel> home, Clock *clock,
                         QString title)
{
    std::optional<Gazebo> gazebo;
    if (!title.isEmpty()) {
        gazebo = co_await listedGazebo(root, clock, title, false);
        if (!gazebo) {
            sayNoGazebo(title);
            co_return;
        }
    }
    // The lookup may have suspended for seconds, so the guarded pointers are checked again before
    // they are dereferenced.
    if (!root || !home || !root->pages())
        co_return;
    opening->opened(*clock);
    co_await openGazeboEditor(*overlays, *root->pages(), root->gazebos(), home->windowWidth(),
                              std::move(gazebo));
    // The await ends when the editor is done, and from then on the readiness check must stop
    // reporting it as shown.
    opening->open = false;
}

QCoro::Task<> openInvite(std::shared_ptr<GazeboOpening> opening, QPointer<QuilloraApp> root,
                         Overlays *overlays, Clock *clock, QString title)
{
    // The last argument matters only for an empty title, where it prefers a gazebo with people in
    // it.
    const std::optional<Gazebo> gazebo = co_await listedGazebo(root, clock, title, true);
    if (!gazebo) {
        sayNoGazebo(title);
        co_return;
    }
    if (!root)
        co_return;
    GazeboCallController &call = root->call();
    // Joining is skipped when the call is already in this gazebo. Otherwise it runs as its own
    // task, so the sheet opens without waiting for the connection.
    if (!call.currentGazebo() || call.currentGazebo()->id != gazebo->id)
        spawn(call.join(*gazebo, false), "join the gazebo to invite into");
    // The lambda below may run long after this point, so it holds guarded pointers and tests them
    // on every call instead of relying on `call` and `root`.
    QPointer<GazeboCallController> callGuard(&call);
    QPointer<QuilloraApp> own = root;
    GazeboInviteServices services{
        *overlays,
        root->directory(),
        root->clock(),
        root->invitations(),
        &call,
        // Everyone in the call, and whoever the gazebo's presence counts in it while the call
        // still connects.
        [callGuard, own, gazeboId = gazebo->id]() {
            // A set, because the sources overlap: participants {a}, presence {a, b} and own id a
            // give {a, b}. If the call or the application is gone, its part is left out.
            QSet<QString> ids;
            if (callGuard) {
                for (const GazeboCallParticipant &row : callGuard->participants())
                    ids.insert(row.identity);
            }
            if (own) {
                for (const GazeboActivityHint &hint : own->gazebos().activityFor(gazeboId))
                    ids.insert(hint.userId);
                if (const std::optional<QString> me = own->ownUserId())
                    ids.insert(*me);
            }
            return ids;
        },
    };
    opening->opened(*clock);
    co_await inviteToGazebo(std::move(services), gazebo->id);
    opening->open = false;
}

QCoro::Task<> pushGazebosPage(std::shared_ptr<GazeboOpening> opening, PageStack *pages,
                              Clock *clock, QPointer<HomeViewModel> home)
{
    PageRequest request;
    request.source =
        QUrl(QStringLiteral("qrc:/Quillora/features/gazebos/screens/GazebosPage.qml"));
    request.properties.insert(QStringLiteral("home"), QVariant::fromValue<QObject *>(home.data()));
    request.key = QStringLiteral("gazebos-page");
    opening->opened(*clock);
    // A failed push is caught here so that control still reaches the line that clears `open`;
    // otherwise the check could report a page that did not appear.
    try {
        co_await pages->push(std::move(request));
    } catch (const PageStackException &) {
        QTextStream(stderr) << "--open: the gazebos page could not be shown" << Qt::endl;
    }
    opening->open = false;
}

OpenResult openGazebosPage(OpenTargetContext &context)
{
    if (!context.root || !context.root->pages())
        return OpenResult::failed(QStringLiteral("no page stack to show the gazebos on"));
    auto opening = std::make_shared<GazeboOpening>();
    spawn(pushGazebosPage(opening, context.root->pages(), &context.clock,
                          QPointer(&context.home)),
          "show the gazebos page");
    // Returned while the push is still under way; the check follows its progress through
    // `opening`.
    return OpenResult::showing([opening, clock = &context.clock, root = QPointer(context.root)] {
        return opening->shown(*clock, root);
    });
}

// Shared by the editor and invite targets. context.argument is passed on as the title, and it is
// empty for the targets registered without an argument.
OpenResult openGazeboPlace(OpenTargetContext &context, bool invite)
{
    if (!context.overlays || !context.root)
        return OpenResult::failed(QStringLiteral("no overlay layer to open the gazebo place on"));
    context.home.selectSection(RailItem::calls);
    auto opening = std::make_shared<GazeboOpening>();
    QPointer<QuilloraApp> root(context.root);
    if (invite)
        spawn(openInvite(opening, root, context.overlays, &context.clock, context.argument),
              "open the invite sheet");
    else
        spawn(openEditor(opening, root, context.overlays, QPointer(&context.home), &context.clock,
                         context.argument),
              "open the gazebo editor");
    return OpenResult::showing([opening, home = QPointer(&context.home), clock = &context.clock,
                                root] {
        // The calls section must still be selected, so moving to another section makes the place
        // count as not shown.
        return opening->shown(*clock, root) && home && home->section() == RailItem::calls;
    });
}

} // namespace

} // namespace quillora

QUILLORA_OPEN_TARGET(gazebosPageTarget, {
    .name = QStringLiteral("gazebos"),
    .argument = {},
    .description = QStringLiteral("the gazebos list as a page over the home"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openGazebosPage(context);
    },
})

QUILLORA_OPEN_TARGET(gazeboEditorTarget, {
    .name = QStringLiteral("gazebo-editor"),
    .argument = {},
    .description = QStringLiteral("the calls section with the editor of a new gazebo"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openGazeboPlace(context, false);
    },
})

QUILLORA_OPEN_TARGET(gazeboEditorOfTarget, {
    .name = QStringLiteral("gazebo-editor"),
    .argument = QStringLiteral("title"),
    .description = QStringLiteral("the editor of the listed gazebo with this title"),
    .open = [](quillora::OpenTargetContext &context) {
        // The same call as for a new gazebo: the title in context.argument is what turns it into
        // editing a listed one.
        return quillora::openGazeboPlace(context, false);
    },
})

QUILLORA_OPEN_TARGET(gazeboInviteTarget, {
    .name = QStringLiteral("gazebo-invite"),
    .argument = {},
    .description = QStringLiteral("the call of the listed gazebo where people sit, with its invite "
                                  "sheet open"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openGazeboPlace(context, true);
    },
})

QUILLORA_OPEN_TARGET(gazeboInviteInTarget, {
    .name = QStringLiteral("gazebo-invite"),
    .argument = QStringLiteral("title"),
    .description = QStringLiteral("the call of the listed gazebo with this title, with its invite "
                                  "sheet open"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openGazeboPlace(context, true);
    },
})
