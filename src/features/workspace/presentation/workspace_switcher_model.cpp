/*
 * Builds the switcher's rows from the session's memberships and runs the commands behind them.
 * Rows and the switch, delete and restore commands take their permission from the same offer
 * function, so a command checks again, when it runs, what its row showed when it was drawn. The id
 * of a running switch and the lifecycle controller's busy id feed that offer, and changes in
 * either, or in the sign-in state, reach the view through one signal. Long steps are coroutines
 * that check for disposal after waiting before they touch the model again.
 */
#include "features/workspace/presentation/workspace_switcher_model.h"

#include "core/async/spawn.h"
#include "features/auth/data/auth_repository.h"
#include "features/workspace/data/workspace_lifecycle_controller.h"
#include "features/workspace/presentation/workspace_delete_dialog.h"
#include "features/workspace/presentation/workspace_labels.h"
#include "ui/kit/overlays.h"
#include "ui/kit/page_stack.h"

namespace quillora {

namespace {

const QString kDeleteCapability = QStringLiteral("workspace.delete");

} // namespace

// A running switch takes all three actions from every row, while a busy controller takes only
// delete and restore. With rows a (current), b and c and a switch running for b, no row offers
// anything and only b is busy. With a deletion running for b instead, c still offers the switch
// but not its own deletion.
WorkspaceRowOffer workspaceRowOffer(const WorkspaceMembership &membership, bool current,
                                    const std::optional<QString> &choosing, bool hasController,
                                    const std::optional<QString> &controllerBusy)
{
    const bool pending = membership.workspace.isPendingDeletion();
    const bool switching = choosing.has_value();
    const bool controllerFree = hasController && !controllerBusy;
    WorkspaceRowOffer offer;
    offer.switchTo = !current && !switching && !pending;
    // Deletion also needs the capability in this membership; restoration below depends only on the
    // pending state.
    offer.remove = controllerFree && !switching && !pending
                   && membership.capabilities.contains(kDeleteCapability);
    offer.restore = controllerFree && !switching && pending;
    // An empty optional equals no string, so a row is never busy while nothing runs.
    offer.busy = choosing == membership.workspace.id || controllerBusy == membership.workspace.id;
    return offer;
}

WorkspaceSwitcherModel::WorkspaceSwitcherModel(AuthRepository &auth, Scope scope,
                                               Overlays &overlays, PageStack &pages,
                                               Clock &clock, QObject *parent)
    : QObject(parent), m_auth(auth), m_scope(std::move(scope)), m_overlays(overlays),
      m_pages(pages), m_clock(clock)
{
    // Reads m_scope because the parameter has already been moved from. Without a client the
    // controller stays null, which turns off delete and restore in every offer.
    if (m_scope.api) {
        m_lifecycle = std::make_unique<WorkspaceLifecycleController>(
            *m_scope.api, m_scope.revalidate, m_scope.sessionToken, m_scope.newCommandId);
        connect(m_lifecycle.get(), &WorkspaceLifecycleController::changed, this,
                &WorkspaceSwitcherModel::onLifecycle);
    }
    m_authConnection = connect(&auth, &AuthRepository::changed, this, [this] {
        if (!m_disposed)
            emit changed();
    });
}

WorkspaceSwitcherModel::~WorkspaceSwitcherModel()
{
    dispose();
}

QUrl WorkspaceSwitcherModel::creationPageSource()
{
    return QUrl(QStringLiteral(
        "qrc:/Quillora/features/workspace/presentation/WorkspaceCreationScreen.qml"));
}

QList<WorkspaceMembership> WorkspaceSwitcherModel::memberships() const
{
    if (const SessionContext *context = contextOf(m_auth.state()))
        return context->memberships;
    return {};
}

std::optional<QString> WorkspaceSwitcherModel::currentWorkspaceId() const
{
    if (const SessionContext *context = contextOf(m_auth.state()))
        return context->workspace.id;
    return std::nullopt;
}

// Returns a copy, so a caller can keep it while the sign-in state changes. Empty when the id is
// not among the session's memberships, which the commands treat as a refusal.
std::optional<WorkspaceMembership> WorkspaceSwitcherModel::membership(const QString &workspaceId) const
{
    for (const WorkspaceMembership &membership : memberships()) {
        if (membership.workspace.id == workspaceId)
            return membership;
    }
    return std::nullopt;
}

WorkspaceRowOffer WorkspaceSwitcherModel::offerFor(const WorkspaceMembership &membership) const
{
    return workspaceRowOffer(membership, membership.workspace.id == currentWorkspaceId(),
                             m_choosing, m_lifecycle != nullptr,
                             m_lifecycle ? m_lifecycle->busyWorkspaceId()
                                         : std::optional<QString>());
}

QVariantList WorkspaceSwitcherModel::rows() const
{
    QVariantList rows;
    const std::optional<QString> current = currentWorkspaceId();
    // One reading of the clock serves the whole list, so all deletion labels count from the same
    // instant.
    const Instant now = m_clock.now();
    for (const WorkspaceMembership &membership : memberships()) {
        const Workspace &workspace = membership.workspace;
        const WorkspaceRowOffer offer = offerFor(membership);
        const bool going = workspace.isPendingDeletion();
        rows.append(QVariantMap{
            {QStringLiteral("workspaceId"), workspace.id},
            {QStringLiteral("initial"), workspaceInitial(workspace.name)},
            {QStringLiteral("title"), workspaceTitle(workspace.name)},
            {QStringLiteral("subtitle"), going ? workspaceGoingLabel(workspace.purgeAt, now)
                                               : workspaceRoleLabel(membership.role)},
            {QStringLiteral("going"), going},
            {QStringLiteral("current"), workspace.id == current},
            {QStringLiteral("busy"), offer.busy},
            {QStringLiteral("canSwitch"), offer.switchTo},
            {QStringLiteral("canDelete"), offer.remove},
            {QStringLiteral("canRestore"), offer.restore},
        });
    }
    return rows;
}

QString WorkspaceSwitcherModel::subtitle() const
{
    const qsizetype count = memberships().size();
    // With no or one workspace the subtitle is empty; the count first appears at two.
    return count >= 2 ? workspaceCountText(count) : QString();
}

QString WorkspaceSwitcherModel::note() const
{
    return QStringLiteral("Аккаунт один на все пространства. Переключение меняет только то, что "
                          "вы видите, — выходить не нужно.");
}

void WorkspaceSwitcherModel::choose(const QString &workspaceId)
{
    spawn(runChoose(workspaceId), "switch the workspace");
}

// Takes the id by value: the coroutine's own copy outlives the caller's string across the wait.
QCoro::Task<> WorkspaceSwitcherModel::runChoose(QString workspaceId)
{
    const std::optional<WorkspaceMembership> target = membership(workspaceId);
    if (m_disposed || m_choosing || !target || !offerFor(*target).switchTo)
        co_return;
    // Set before the wait, so a second call made meanwhile is refused and the rows redraw with
    // this one busy.
    m_choosing = workspaceId;
    emit changed();
    // The model can be destroyed during the wait. The pointer is tested before m_disposed, since
    // reading a member of a deleted object would be invalid.
    QPointer self(this);
    const bool switched = co_await m_auth.preferWorkspace(workspaceId);
    if (!self || m_disposed)
        co_return;
    // Cleared whether or not the switch succeeded, so after a refusal the screen stays open with
    // its rows usable again. Only success closes the page.
    m_choosing.reset();
    emit changed();
    if (switched)
        m_pages.pop();
}

void WorkspaceSwitcherModel::remove(const QString &workspaceId)
{
    spawn(runRemove(workspaceId), "delete a workspace");
}

QCoro::Task<> WorkspaceSwitcherModel::runRemove(QString workspaceId)
{
    const std::optional<WorkspaceMembership> target = membership(workspaceId);
    if (m_disposed || !m_lifecycle || !target || !offerFor(*target).remove)
        co_return;
    QPointer self(this);
    const bool yes = co_await WorkspaceDeleteDialog::ask(
        m_overlays, target->workspace.memberCount, workspaceTitle(target->workspace.name));
    // The answer may arrive after the screen has gone, so the model is checked again before the
    // controller is used. Declining ends here with nothing changed.
    if (!yes || !self || m_disposed || !m_lifecycle)
        co_return;
    co_await m_lifecycle->deleteWorkspace(workspaceId);
}

// Unlike deletion, this starts at once without a question. A failure comes back through
// onLifecycle.
void WorkspaceSwitcherModel::restore(const QString &workspaceId)
{
    const std::optional<WorkspaceMembership> target = membership(workspaceId);
    if (m_disposed || !m_lifecycle || !target || !offerFor(*target).restore)
        return;
    spawn(m_lifecycle->restore(workspaceId), "restore a workspace");
}

void WorkspaceSwitcherModel::create()
{
    spawn(runCreate(), "open the workspace creation");
}

QCoro::Task<> WorkspaceSwitcherModel::runCreate()
{
    if (m_disposed || m_choosing || !m_scope.api)
        co_return;
    // The page's form; the page stack owns nothing of it, so it goes with this screen or
    // when its page is taken off.
    auto *form = new WorkspaceCreationModel(
        *m_scope.api, m_scope.sessionToken,
        [auth = &m_auth, pages = &m_pages, revalidate = m_scope.revalidate](
            std::optional<CreatedWorkspace> created) {
            // The callback captures the sign-in state, the page stack and a copy of the
            // revalidation, but not this model, so it holds nothing that closing the screen
            // destroys.
            return completeCreation(*auth, *pages, revalidate, std::move(created));
        },
        m_scope.newCommandId, this);
    form->setBack([pages = &m_pages] { pages->pop(); });
    PageRequest request;
    request.source = creationPageSource();
    request.properties = {{QStringLiteral("form"), QVariant::fromValue<QObject *>(form)}};
    request.key = QStringLiteral("workspace-create-page");
    // The form is a child of this model and may be deleted with it while the page is open. After
    // the wait only this local guard is used, never a member.
    QPointer guard(form);
    try {
        // A failed push is swallowed so that control still reaches the cleanup below; otherwise
        // the form would linger until the model is destroyed.
        co_await m_pages.push(std::move(request));
    } catch (const PageStackException &) {
    }
    if (guard) {
        guard->dispose();
        // Deletion waits for the event loop, because a call from the form itself, such as its back
        // callback, may still be on the stack.
        guard->deleteLater();
    }
}

// Static, with the revalidation and the result held by value, so it can finish after the model is
// deleted. With no created workspace both preference steps are skipped, but the session is still
// read again and the pages close.
QCoro::Task<> WorkspaceSwitcherModel::completeCreation(AuthRepository &auth, PageStack &pages,
                                                       std::function<QCoro::Task<>()> revalidate,
                                                       std::optional<CreatedWorkspace> created)
{
    // The sign-in state and the window's navigator outlive this screen, which the last step
    // closes.
    if (created)
        co_await auth.preferWorkspace(created->id);
    if (revalidate)
        co_await revalidate();
    // The session read again lists the new workspace, but the server answers in the workspace
    // the request was made in, which stays active: the person is taken into the new one now
    // that it is a membership (a no-op when the revalidation chose it already).
    if (created)
        co_await auth.preferWorkspace(created->id);
    pages.popToFirst();
}

void WorkspaceSwitcherModel::back()
{
    m_pages.pop();
}

void WorkspaceSwitcherModel::onLifecycle()
{
    if (m_disposed)
        return;
    emit changed();
    if (const std::optional<QString> error = m_lifecycle->error()) {
        // The error was copied out above, so clearing it leaves the toast's text intact, and a
        // later change does not show the same failure twice.
        m_lifecycle->clearError();
        m_overlays.showToast(*error, AppToastTone::Failure);
    }
}

void WorkspaceSwitcherModel::dispose()
{
    if (m_disposed)
        return;
    // Set first, so that a second call returns at once and any change the controller signals
    // during its own disposal is ignored by onLifecycle.
    m_disposed = true;
    disconnect(m_authConnection);
    if (m_lifecycle)
        m_lifecycle->dispose();
}

} // namespace quillora

#include "moc_workspace_switcher_model.cpp"
