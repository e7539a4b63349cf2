/*
 * Presents the members of a workspace to QML as tabs, rows and messages, and runs the actions on a
 * member. The store holds the list, its filter and the search; each change arrives in onStore(),
 * which rebuilds the rows and emits changed. Until start() is called the model mirrors the store
 * but starts no loads and takes no errors. Menu choices and direct calls both end in runAction(),
 * which asks for confirmation where needed and checks the permission again before it sends a
 * command. The invited tab is delegated to a separate invites model.
 */
#include "features/workspace/presentation/workspace_members_model.h"

#include "core/async/spawn.h"
#include "features/auth/data/auth_repository.h"
#include "features/users/presentation/user_row_view.h"
#include "features/workspace/data/workspace_admin_store.h"
#include "ui/kit/overlays.h"

#include <QPointer>

namespace quillora {

namespace {

// These are both the tab ids QML passes to selectTab() and the values of m_current.
const QString kActive = QStringLiteral("active");
const QString kInactive = QStringLiteral("inactive");
const QString kInvited = QStringLiteral("invited");

QString tabLabel(const QString &tab)
{
    if (tab == kActive)
        return QStringLiteral("Активные");
    if (tab == kInactive)
        return QStringLiteral("Отключённые");
    // Whatever is not one of the two member tabs gets the invited label, so a new tab needs its
    // own branch above.
    return QStringLiteral("Приглашённые");
}

} // namespace

WorkspaceMembersModel::WorkspaceMembersModel(WorkspaceAdminStore &store, AuthRepository &auth,
                                             Overlays &overlays, WorkspaceInvitesModel *invites,
                                             Clock &clock, bool inPane, QObject *parent)
    : QObject(parent), m_store(store), m_auth(auth), m_overlays(overlays), m_invites(invites),
      m_clock(clock), m_inPane(inPane),
      m_rows(new MapRowsModel({"id", "title", "initials", "avatarColor", "presence", "active",
                               "badge", "subtitle", "busy", "hasActions"},
                              this))
{
    // Adopts an invites model without a parent, which is then deleted with this one; a model that
    // already has a parent keeps its owner.
    if (m_invites && !m_invites->parent())
        m_invites->setParent(this);
    // The tabs and rows are filled before the signals are connected, so a screen has usable values
    // from the start, even if the store never changes.
    fitTabs();
    refreshRows();
    m_storeConnection = connect(&store, &WorkspaceAdminStore::changed, this,
                                &WorkspaceMembersModel::onStore);
    m_authConnection = connect(&auth, &AuthRepository::changed, this, [this] {
        if (m_disposed)
            return;
        fitTabs();
        refreshRows();
        emit changed();
    });
}

WorkspaceMembersModel::~WorkspaceMembersModel()
{
    dispose();
}

const SessionContext *WorkspaceMembersModel::session() const
{
    // The pointer is null without a session context, and it is fetched anew for each use instead
    // of being kept across an await, during which the session may change.
    return contextOf(m_auth.state());
}

QStringList WorkspaceMembersModel::tabLabels() const
{
    QStringList labels;
    for (const QString &tab : m_tabs)
        labels << tabLabel(tab);
    return labels;
}

void WorkspaceMembersModel::fitTabs()
{
    const SessionContext *context = session();
    QStringList tabs{kActive, kInactive};
    if (context && context->canReadInvites())
        tabs << kInvited;
    m_tabs = tabs;
    // If the session loses the right to read invites while the invited tab is open, that tab
    // disappears and the selection falls back to the first one, the active members.
    if (!m_tabs.contains(m_current))
        m_current = m_tabs.first();
}

bool WorkspaceMembersModel::inviteRowVisible() const
{
    const SessionContext *context = session();
    // Both permissions are needed because inviteMembers() first switches to the invited tab, which
    // exists only with the read permission, and then creates an invite, which needs the write
    // permission.
    return m_current == kActive && context && context->canReadInvites()
           && context->canWriteInvites();
}

QString WorkspaceMembersModel::subtitle() const
{
    const std::vector<WorkspaceMember> members = m_store.members();
    if (m_store.phase() != WorkspaceMembersPhase::ready || members.empty())
        return {};
    // The size counts only the members loaded so far; hasMore() tells the text that further pages
    // exist.
    return membersSubtitle(qint64(members.size()), m_store.hasMore());
}

QString WorkspaceMembersModel::query() const
{
    return m_store.query();
}

QString WorkspaceMembersModel::body() const
{
    // The invited tab has its own model, so the state of the member list must not show through.
    // For the other tabs loading and errors come before the results, and a search without matches
    // is told apart from an empty list.
    if (m_current == kInvited)
        return QStringLiteral("invites");
    if (m_store.phase() == WorkspaceMembersPhase::loading)
        return QStringLiteral("loading");
    if (m_store.error())
        return QStringLiteral("error");
    if (m_store.hasNoResults())
        return QStringLiteral("noResults");
    if (m_store.isEmpty())
        return QStringLiteral("empty");
    return QStringLiteral("list");
}

QString WorkspaceMembersModel::messageTitle() const
{
    // Title and text both start from body(), so they describe the same state; a list, a load and
    // the invites give an empty string.
    const QString shown = body();
    if (shown == u"error")
        return QStringLiteral("Не удалось загрузить участников");
    if (shown == u"noResults")
        return QStringLiteral("Никого не нашли");
    if (shown == u"empty")
        return m_store.filter() == WorkspaceMemberFilter::active
                   ? QStringLiteral("Здесь пока никого нет")
                   : QStringLiteral("Отключённых нет");
    return {};
}

QString WorkspaceMembersModel::messageText() const
{
    const QString shown = body();
    if (shown == u"error")
        return m_store.error().value_or(QString());
    if (shown == u"noResults")
        return QStringLiteral("Попробуйте другое имя или почту.");
    if (shown == u"empty")
        return m_store.filter() == WorkspaceMemberFilter::active
                   ? QStringLiteral("Как только коллеги появятся, они будут здесь.")
                   : QStringLiteral("Все участники рабочего пространства активны.");
    return {};
}

QString WorkspaceMembersModel::footer() const
{
    // The error is tested first because further pages may still exist after a failed one, and a
    // spinner would then announce a load that scrolled() refuses to start.
    if (m_store.loadMoreError())
        return QStringLiteral("retry");
    if (m_store.hasMore())
        return QStringLiteral("spinner");
    return {};
}

QString WorkspaceMembersModel::loadMoreError() const
{
    return m_store.loadMoreError().value_or(QString());
}

QList<MemberAction> WorkspaceMembersModel::actionsOf(const QString &memberId) const
{
    const WorkspaceMember *member = m_store.member(memberId);
    // An unknown member gets an empty list, so the contains() checks in runAction() fail for
    // someone who has left the store.
    return member ? memberActionsFor(session(), *member) : QList<MemberAction>();
}

void WorkspaceMembersModel::refreshRows()
{
    const SessionContext *context = session();
    const Instant now = m_clock.now();
    std::vector<QVariantMap> rows;
    for (const WorkspaceMember &member : m_store.members()) {
        const UserRowView view(member.user);
        const bool active = member.status == WorkspaceMemberStatus::active;
        QString badge;
        // Closed access outranks the role: an inactive admin shows as disabled. An active member
        // who is neither owner nor admin has no badge.
        if (!active)
            badge = QStringLiteral("Отключён");
        else if (member.role() == WorkspaceRole::owner)
            badge = QStringLiteral("Владелец");
        else if (member.role() == WorkspaceRole::admin)
            badge = QStringLiteral("Админ");
        // Active members show their own subtitle or else their presence at this moment; for
        // inactive ones the line tells about the closed access, and the presence role below stays
        // empty.
        const QString subtitle = active ? view.subtitle().value_or(view.presenceSubtitle(now))
                                        : accessClosedLine(member.deactivatedAt);
        rows.push_back({
            {QStringLiteral("id"), member.id()},
            {QStringLiteral("title"), member.title()},
            {QStringLiteral("initials"), view.initials()},
            {QStringLiteral("avatarColor"), view.avatarColor()},
            {QStringLiteral("presence"), active ? QString(toName(member.user.presence)) : QString()},
            {QStringLiteral("active"), active},
            {QStringLiteral("badge"), badge},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("busy"), m_store.isBusy(member.id())},
            {QStringLiteral("hasActions"), !memberActionsFor(context, member).isEmpty()},
        });
    }
    m_rows->setRows(std::move(rows));
}

void WorkspaceMembersModel::onStore()
{
    if (m_disposed)
        return;
    refreshRows();
    emit changed();
    // Before start() an error stays in the store, so it is not taken by a screen that is not
    // showing yet.
    if (!m_started)
        return;
    if (const std::optional<QString> error = m_store.takeActionError())
        m_overlays.showToast(*error, AppToastTone::Failure);
    loadWhenIdleLater();
}

void WorkspaceMembersModel::loadWhenIdleLater()
{
    // Queued so that load() is not called from inside the store's own changed signal. The phase is
    // tested when the queued call runs, so a store that has left idle by then is left alone.
    QPointer self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && !self->m_disposed && self->m_store.phase() == WorkspaceMembersPhase::idle)
                spawn(self->m_store.load(), "load the members");
        },
        Qt::QueuedConnection);
}

void WorkspaceMembersModel::start()
{
    if (m_disposed || m_started)
        return;
    // Set before the calls below, so that onStore() already handles the errors and idle phases
    // their changes bring.
    m_started = true;
    fitTabs();
    // The store outlives the screen and keeps its list; a screen opening on its active tab
    // must not show the members whose access was closed under "Активные".
    if (m_store.filter() != WorkspaceMemberFilter::active)
        spawn(m_store.setFilter(WorkspaceMemberFilter::active), "members on the active list");
    else
        loadWhenIdleLater();
    emit changed();
}

void WorkspaceMembersModel::selectTab(const QString &tab)
{
    if (m_disposed || !m_tabs.contains(tab) || tab == m_current)
        return;
    // The tab switches at once, without waiting for the store; the new rows follow through
    // onStore(). The invited tab leaves the store's filter as it was, so going back to a member
    // tab sets it again.
    m_current = tab;
    emit changed();
    if (tab == kActive)
        spawn(m_store.setFilter(WorkspaceMemberFilter::active), "members tab");
    else if (tab == kInactive)
        spawn(m_store.setFilter(WorkspaceMemberFilter::inactive), "members tab");
    else if (m_invites)
        m_invites->show();
}

void WorkspaceMembersModel::search(const QString &text)
{
    if (!m_disposed)
        m_store.search(text);
}

void WorkspaceMembersModel::retry()
{
    if (!m_disposed)
        spawn(m_store.load(), "reload the members");
}

void WorkspaceMembersModel::loadMore()
{
    if (!m_disposed)
        spawn(m_store.loadMore(), "next page of members");
}

void WorkspaceMembersModel::scrolled(double remaining)
{
    // Scrolling fires often, so a page is asked for only if one exists, none is loading and the
    // last did not fail. After a failure loadMore() has to be called directly, as it does not
    // check for the error.
    if (remaining <= kMembersNextPageDistance && m_store.hasMore() && !m_store.isLoadingMore()
        && !m_store.loadMoreError())
        loadMore();
}

void WorkspaceMembersModel::openMenu(const QString &memberId, double x, double y)
{
    spawn(runMenu(memberId, QPointF(x, y)), "member menu");
}

QCoro::Task<> WorkspaceMembersModel::runMenu(QString memberId, QPointF position)
{
    // This pointer belongs to the store and is used only before the await; the entries carry their
    // own texts, and afterwards only the id is used.
    const WorkspaceMember *member = m_store.member(memberId);
    if (m_disposed || !member || m_store.isBusy(memberId))
        co_return;
    const QList<MemberAction> actions = memberActionsFor(session(), *member);
    if (actions.isEmpty())
        co_return;
    QList<MenuEntry> entries;
    for (MemberAction action : actions) {
        const MemberActionInfo info = memberActionInfo(action, member->title());
        // The entry's id is the action's name, which fromName() turns back into the action after
        // the choice.
        entries.append(MenuEntry::item(QString(toName(action)), info.menuText, info.icon,
                                       info.destructive));
    }
    QPointer self(this);
    const std::optional<QVariant> chosen = co_await m_overlays.showContextMenu(position, entries);
    if (!self || m_disposed || !chosen)
        co_return;
    if (const auto action = fromName<MemberAction>(chosen->toString()))
        co_await runAction(memberId, *action);
}

void WorkspaceMembersModel::run(const QString &memberId, const QString &action)
{
    // A name that is no known action is ignored.
    if (const auto chosen = fromName<MemberAction>(action))
        spawn(runAction(memberId, *chosen), "member action");
}

QCoro::Task<> WorkspaceMembersModel::runAction(QString memberId, MemberAction action)
{
    const WorkspaceMember *found = m_store.member(memberId);
    // The permission is checked here as well as in the menu, because run() gets here without a
    // menu and the rights may have changed while one was open.
    if (m_disposed || !found || !actionsOf(memberId).contains(action))
        co_return;
    const MemberActionInfo info = memberActionInfo(action, found->title());
    QPointer self(this);
    // An action without a confirmation title goes ahead without a question.
    if (!info.confirmTitle.isEmpty()) {
        ConfirmRequest request;
        request.title = info.confirmTitle;
        request.message = info.confirmText;
        request.confirmLabel = info.confirmLabel;
        request.cancelLabel = QStringLiteral("Отмена");
        request.destructive = true;
        const bool yes = co_await m_overlays.confirm(std::move(request));
        if (!yes || !self || m_disposed)
            co_return;
    }
    // The store runs one command per member and drops another one started meanwhile: a "yes"
    // given while an earlier command of this member still waits for its answer would send
    // nothing. It waits for that answer instead.
    while (m_store.isBusy(memberId)) {
        // Any change in the store completes this future, also one about another member, hence the
        // loop that tests isBusy() again each time.
        Completer<>::Future storeChanged = nextStoreChange();
        try {
            co_await storeChanged;
        } catch (const BrokenPromiseException &) {
            co_return; // the store or this model went away
        }
        if (!self || m_disposed)
            co_return;
    }
    // The member as the store holds it now: an answer or an event during the confirmation may
    // have changed its version, or taken the action away.
    const WorkspaceMember *current = m_store.member(memberId);
    if (!current || !actionsOf(memberId).contains(action))
        co_return;
    // A copy, because the store may change its list while the command runs and the pointer could
    // then be stale.
    const WorkspaceMember member = *current;
    switch (action) {
    case MemberAction::promote:
        co_await m_store.changeRole(member, WorkspaceRole::admin);
        break;
    case MemberAction::demote:
        co_await m_store.changeRole(member, WorkspaceRole::member);
        break;
    case MemberAction::deactivate:
        co_await m_store.changeStatus(member, WorkspaceMemberStatus::inactive);
        break;
    case MemberAction::reactivate:
        co_await m_store.changeStatus(member, WorkspaceMemberStatus::active);
        break;
    }
}

Completer<>::Future WorkspaceMembersModel::nextStoreChange()
{
    Completer<> storeChanged;
    const Completer<>::Future future = storeChanged.future();
    // The lambda's copy of the completer is the last one once this method returns. If the store or
    // this model is destroyed first, the connection goes and the copy with it, which breaks the
    // promise and ends the wait in runAction(). dispose() does not cut this connection, so a
    // waiter wakes at the next change and then sees the flag.
    connect(
        &m_store, &WorkspaceAdminStore::changed, this,
        [storeChanged]() mutable { storeChanged.complete(); }, Qt::SingleShotConnection);
    return future;
}

void WorkspaceMembersModel::inviteMembers()
{
    if (m_disposed || !inviteRowVisible() || !m_invites)
        return;
    // The tab comes first, so the new invite appears in the list that is on screen when the sheet
    // closes.
    selectTab(kInvited);
    m_invites->createInvitation();
}

void WorkspaceMembersModel::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(m_storeConnection);
    disconnect(m_authConnection);
    // The invites model is stopped too, whoever owns it. In the destructor an adopted one still
    // exists here, since QObject deletes its children after this body.
    if (m_invites)
        m_invites->dispose();
}

} // namespace quillora

#include "moc_workspace_members_model.cpp"
