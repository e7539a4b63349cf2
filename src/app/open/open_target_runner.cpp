/*
 * Takes one target from waiting to a single report. Changes of the chat list, changes of the home
 * and a steady poll all lead into `check`, which runs the target once its conditions hold and from
 * then on asks its `shown` test. `finish` ends the run from there or from the time limit,
 * whichever comes first.
 */
#include "app/open/open_target_runner.h"

#include "app/root/quillora_app.h"
#include "features/auth/data/auth_repository.h"
#include "features/chats/data/chat_list_store.h"
#include "features/home/presentation/home_view_model.h"

namespace quillora {

OpenTargetRunner::OpenTargetRunner(ResolvedOpenTarget target, ChatListStore &chats,
                                   UserDirectoryStore &directory, Clock &clock,
                                   Overlays *overlays, PageStack *pages, QuilloraApp *root,
                                   QObject *parent)
    : QObject(parent), m_target(std::move(target)), m_chats(chats), m_directory(directory),
      m_clock(clock), m_overlays(overlays), m_pages(pages), m_root(root)
{
    m_chatsConnection = connect(&m_chats, &ChatListStore::changed, this, &OpenTargetRunner::check);
    // Some of what a target waits for (a timeline's first page) tells nobody here.
    m_poll = clock.periodic(kPoll, this, [this] { check(); });
    // `m_ran` tells the two kinds of delay apart: a target that ran but never showed is named
    // together with the 90 s limit, otherwise the wait for the home is blamed.
    m_limit = clock.singleShot(kLimit, this, [this] {
        finish(m_ran ? QStringLiteral("\"%1\" was not shown within %2 s")
                           .arg(m_target.target->usage())
                           .arg(std::chrono::duration_cast<std::chrono::seconds>(kLimit).count())
                     : QStringLiteral("the signed-in home with its chat list did not appear"));
    });
}

void OpenTargetRunner::follow(HomeViewModel *home)
{
    // Once the target has run, `m_home` must stay the home it acted on, so later ones are ignored.
    if (m_ran || m_done || !home)
        return;
    disconnect(m_homeConnection);
    m_home = home;
    m_homeConnection = connect(home, &HomeViewModel::changed, this, &OpenTargetRunner::check);
    // The home may be attached already, so its state is looked at now instead of at its next
    // change.
    check();
}

void OpenTargetRunner::check()
{
    if (m_done || m_opening)
        return;
    if (m_target.target->openOutsideHome) {
        if (!runOutsideHome())
            return;
    } else if (!m_ran) {
        if (!m_home || m_home->isDisposed() || !m_home->isAttached())
            return;
        if (m_chats.phase() == ChatListPhase::failed) {
            finish(QStringLiteral("the chat list failed to load"));
            return;
        }
        if (m_chats.phase() != ChatListPhase::live)
            return;
        // Set before the call, so that a `follow` arriving while the target opens cannot swap the
        // home under it.
        m_ran = true;
        // Opening changes the home, which calls back here before the target has said when it
        // is shown: that call waits for the answer.
        m_opening = true;
        OpenTargetContext context{*m_home,  m_chats,    m_directory, m_target.argument,
                                  m_clock,  m_overlays, m_pages,     m_root,
                                  m_media ? &*m_media : nullptr};
        OpenResult result = m_target.target->open(context);
        m_opening = false;
        if (result.error) {
            finish(result.error);
            return;
        }
        m_shown = std::move(result.shown);
    }
    // Reached in the same pass that ran the target and in each later one. A target that gave no
    // test counts as shown at once.
    if (!m_shown || m_shown())
        finish(std::nullopt);
}

// True means the target has run and its `shown` test may be asked; false also covers a failure
// that `finish` has already reported.
bool OpenTargetRunner::runOutsideHome()
{
    if (m_ran)
        return true;
    if (!m_root) {
        finish(QStringLiteral("\"%1\" needs the application's services")
                   .arg(m_target.target->usage()));
        return false;
    }
    const AuthStatus status = m_root->auth().status();
    // Nothing here listens to the sign-in, so it is the poll that notices when the status leaves
    // these two values.
    if (status == AuthStatus::Unknown || status == AuthStatus::Unauthenticated)
        return false;
    m_ran = true;
    OpenResult result = m_target.target->openOutsideHome(*m_root);
    if (result.error) {
        finish(result.error);
        return false;
    }
    m_shown = std::move(result.shown);
    return true;
}

void OpenTargetRunner::finish(std::optional<QString> failure)
{
    if (m_done)
        return;
    // Marked done and disconnected before the signal goes out, so nothing a listener does in
    // response can bring a second report.
    m_done = true;
    m_poll.cancel();
    m_limit.cancel();
    disconnect(m_homeConnection);
    disconnect(m_chatsConnection);
    if (failure)
        emit failed(*failure);
    else
        emit shown();
}

} // namespace quillora

#include "moc_open_target_runner.cpp"
