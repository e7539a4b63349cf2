/*
 * Turns the root's services into view models on request. Each new... call builds a fresh object
 * and passes `owner` on to it, while the invite offer is built once and kept. Token lookup,
 * revalidation and navigation go in as callbacks that hold references to the root's repository and
 * router, so both must outlive the models.
 */
#include "app/workspace_screens.h"

#include "app/root/quillora_app.h"
#include "features/auth/data/auth_repository.h"
#include "features/workspace/data/invite_inbox.h"
#include "features/workspace/data/workspace_admin_store.h"
#include "features/workspace/data/workspace_invites_store.h"
#include "features/workspace/presentation/invite_offer_model.h"
#include "features/workspace/presentation/workspace_creation_model.h"
#include "features/workspace/presentation/workspace_members_model.h"
#include "features/workspace/presentation/workspace_switcher_model.h"
#include "routing/app_router.h"
#include "routing/workspace_onboarding.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quillora {

namespace {

std::function<std::optional<QString>()> tokenOf(AuthRepository &auth)
{
    // Reads the session at each call instead of capturing a token now, so a later sign-in or
    // sign-out is seen; without a session the answer is nullopt.
    return [&auth]() -> std::optional<QString> {
        const auto &session = auth.session();
        return session ? std::optional(session->token) : std::nullopt;
    };
}

} // namespace

WorkspaceScreens::WorkspaceScreens(QuilloraApp &root) : m_root(root) {}

// Defaulted here, where InviteOfferModel is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
WorkspaceScreens::~WorkspaceScreens() = default;

QObject *WorkspaceScreens::newMembers(QObject *owner, bool inPane)
{
    Overlays *overlays = m_root.overlays();
    if (!overlays)
        return nullptr;
    // Built first because the members model takes it as a constructor argument.
    auto *invites = new WorkspaceInvitesModel(
        m_root.workspaceInvites(), m_root.auth(), *overlays, m_urls,
        [](const QString &text) {
            if (QClipboard *clipboard = QGuiApplication::clipboard())
                clipboard->setText(text);
        },
        m_root.clock(), inPane);
    return new WorkspaceMembersModel(m_root.workspaceAdmin(), m_root.auth(), *overlays, invites,
                                     m_root.clock(), inPane, owner);
}

QObject *WorkspaceScreens::newSwitcher(QObject *owner)
{
    Overlays *overlays = m_root.overlays();
    PageStack *pages = m_root.pages();
    // Both are dereferenced into references below, so a missing one ends the call before anything
    // is allocated.
    if (!overlays || !pages)
        return nullptr;
    AuthRepository &auth = m_root.auth();
    WorkspaceSwitcherModel::Scope scope;
    scope.api = &m_root.workspaces();
    scope.sessionToken = tokenOf(auth);
    scope.revalidate = [&auth] { return auth.revalidate(); };
    return new WorkspaceSwitcherModel(auth, std::move(scope), *overlays, *pages, m_root.clock(),
                                      owner);
}

QObject *WorkspaceScreens::newOnboarding(QObject *owner)
{
    AppRouter &router = m_root.router();
    // A null overlays pointer is passed on as it is, so this call returns a model even without
    // overlays, unlike newMembers.
    return new WorkspaceOnboarding(
        m_root.auth(), m_root.workspaces(),
        [&router] { router.push(QStringLiteral("/workspace/create")); }, m_root.overlays(),
        m_root.clock(), owner);
}

QObject *WorkspaceScreens::newCreation(QObject *owner)
{
    AuthRepository &auth = m_root.auth();
    AppRouter &router = m_root.router();
    // The created workspace is ignored: the callback only revalidates the session.
    auto *form = new WorkspaceCreationModel(
        m_root.workspaces(), tokenOf(auth),
        [&auth](std::optional<CreatedWorkspace>) { return auth.revalidate(); }, {}, owner);
    form->setBack([&router] { router.pop(); });
    return form;
}

InviteOfferModel *WorkspaceScreens::inviteOffer()
{
    // Later calls return this same object, which stays owned here, so callers must not delete it.
    if (!m_offer)
        m_offer = std::make_unique<InviteOfferModel>(m_root.inviteInbox());
    return m_offer.get();
}

} // namespace quillora
