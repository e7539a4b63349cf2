/*
 * Turns the auth state and a workspace lifecycle controller into the rows, texts and actions of
 * the gate. The pending memberships are read from the auth repository on each call, so no copy is
 * kept here, and a change in either source leads to changed(), which makes QML read the properties
 * again. The controller is reached through a lazy holder: restore() asks for it, while the
 * property readers only peek. dispose() cuts the auth connection and silences the controller, and
 * the destructor calls it for an owner that did not.
 */
#include "routing/workspace_onboarding.h"

#include "core/async/spawn.h"
#include "ui/kit/overlays.h"
#include "features/auth/data/auth_repository.h"
#include "features/workspace/data/workspace_lifecycle_controller.h"
#include "features/workspace/presentation/workspace_glyphs.h"
#include "features/workspace/presentation/workspace_labels.h"

#include <QPointer>

namespace quillora {

WorkspaceOnboarding::WorkspaceOnboarding(AuthRepository &auth, WorkspacesApi &workspaces,
                                         std::function<void()> create, Overlays *overlays,
                                         Clock &clock, QObject *parent)
    : QObject(parent), m_auth(auth), m_workspaces(workspaces), m_create(std::move(create)),
      m_overlays(overlays), m_clock(clock)
{
    // The factory runs later than this constructor, so its callbacks read the session when they
    // are called; a token captured here could be outdated by the time a restore needs it.
    m_lifecycle = std::make_unique<Lazy<WorkspaceLifecycleController>>([this] {
        auto controller = std::make_unique<WorkspaceLifecycleController>(
            m_workspaces, [this] { return m_auth.revalidate(); },
            [this]() -> std::optional<QString> {
                const auto &session = m_auth.session();
                return session ? std::optional(session->token) : std::nullopt;
            },
            CommandIds::Generator{});
        // Connected before the controller is handed out, so its first change already reaches
        // onLifecycle().
        connect(controller.get(), &WorkspaceLifecycleController::changed, this,
                &WorkspaceOnboarding::onLifecycle);
        return controller;
    });
    m_authConnection = connect(&auth, &AuthRepository::changed, this, &WorkspaceOnboarding::changed);
}

WorkspaceOnboarding::~WorkspaceOnboarding()
{
    dispose();
}

QList<WorkspaceMembership> WorkspaceOnboarding::pendingMemberships() const
{
    if (const auto *missing = std::get_if<WorkspaceMissing>(&m_auth.state()))
        return missing->pendingMemberships;
    return {};
}

QStringList WorkspaceOnboarding::pendingWorkspaceIds() const
{
    QStringList ids;
    for (const WorkspaceMembership &membership : pendingMemberships())
        ids << membership.workspace.id;
    return ids;
}

QString WorkspaceOnboarding::busyWorkspaceId() const
{
    // Reading the property must not create the controller, hence the peek; without a controller
    // nothing is being restored and the id is empty.
    const WorkspaceLifecycleController *controller = m_lifecycle ? m_lifecycle->peek() : nullptr;
    return controller && controller->busyWorkspaceId() ? *controller->busyWorkspaceId() : QString();
}

QVariantList WorkspaceOnboarding::rows() const
{
    QVariantList rows;
    // Empty while no restore runs; the row test below checks for that, so an empty id never counts
    // as a match.
    const QString busy = busyWorkspaceId();
    // One instant for the whole list, so all remaining times are measured from the same moment.
    const Instant now = m_clock.now();
    for (const WorkspaceMembership &membership : pendingMemberships()) {
        const Workspace &workspace = membership.workspace;
        rows.append(QVariantMap{
            {QStringLiteral("workspaceId"), workspace.id},
            {QStringLiteral("title"), workspaceTitle(workspace.name)},
            {QStringLiteral("remaining"), workspaceRemainingLabel(workspace.purgeAt, now)},
            {QStringLiteral("restoring"), !busy.isEmpty() && busy == workspace.id},
        });
    }
    return rows;
}

QString WorkspaceOnboarding::subtitle() const
{
    return pendingMemberships().isEmpty()
               ? QStringLiteral("Попросите администратора прислать приглашение")
               : QStringLiteral("Удалённое пространство ещё можно вернуть");
}

void WorkspaceOnboarding::create()
{
    // Calling an empty std::function would throw, so a gate built without the callback ignores the
    // request.
    if (m_create)
        m_create();
}

void WorkspaceOnboarding::signOut()
{
    spawn(m_auth.signOut(), "sign out from the onboarding gate");
}

void WorkspaceOnboarding::restore(const QString &workspaceId)
{
    spawn(lifecycle().restore(workspaceId), "restore a workspace");
}

void WorkspaceOnboarding::openAccountMenu(double x, double y)
{
    spawn(runAccountMenu(QPointF(x, y)), "account menu of the onboarding gate");
}

QCoro::Task<> WorkspaceOnboarding::runAccountMenu(QPointF position)
{
    if (m_disposed || !m_overlays)
        co_return;
    const QString logout = QStringLiteral("logout");
    QList<MenuEntry> entries{MenuEntry::item(logout, QStringLiteral("Выйти"), glyph::kLogOut, true)};
    // The gate may be destroyed while the menu is open. After the wait this guard has to be tested
    // first, before m_disposed or any other member is read.
    QPointer self(this);
    const std::optional<QVariant> chosen = co_await m_overlays->showContextMenu(position, entries);
    if (!self || m_disposed || !chosen || chosen->toString() != logout)
        co_return;
    signOut();
}

WorkspaceLifecycleController &WorkspaceOnboarding::lifecycle()
{
    return m_lifecycle->get();
}

void WorkspaceOnboarding::onLifecycle()
{
    if (m_disposed)
        return;
    emit changed();
    WorkspaceLifecycleController &controller = lifecycle();
    if (const std::optional<QString> error = controller.error()) {
        // `error` is a copy and outlives the clearing. Clearing comes before the toast so that a
        // later change of the controller does not show the same error again.
        controller.clearError();
        if (m_overlays)
            m_overlays->showToast(*error, AppToastTone::Failure);
    }
}

void WorkspaceOnboarding::dispose()
{
    if (m_disposed)
        return;
    // Set before the controller is disposed, so that a change it emits while shutting down is
    // dropped by onLifecycle(); it also makes a second call return at once.
    m_disposed = true;
    disconnect(m_authConnection);
    if (m_lifecycle)
        m_lifecycle->ifCreated([](WorkspaceLifecycleController &controller) { controller.dispose(); });
}

} // namespace quillora

#include "moc_workspace_onboarding.cpp"
