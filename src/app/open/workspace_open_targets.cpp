// The workspace administration screens for `--open`: the members screen (and its invitations
// tab) and the switcher as the pages a person opens, the switcher with its creation page or a
// delete dialog over it, the offer of the demo's seeded invite link, and the onboarding gate of
// the demo's second account, whose only workspace is pending deletion.

#include "app/open/open_target.h"

#include "app/root/quillora_app.h"
#include "core/async/spawn.h"
#include "features/auth/data/auth_repository.h"
#include "features/workspace/data/invite_inbox.h"
#include "features/workspace/data/workspace_admin_store.h"
#include "features/workspace/data/workspace_invites_store.h"
#include "routing/app_router.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/page_stack.h"

#include <QPointer>

namespace quillora {

namespace {

// Ends in a slash because pushPage appends the bare name of the QML document to it.
const QString kScreens = QStringLiteral("qrc:/Quillora/features/workspace/presentation/");

// The demo workspace's invite link that the offer opens, and the demo's second account (the
// demo server seeds both; tests/demo/demo_admin.h).
const QString kDemoOfferToken = QStringLiteral("demo_offer_link_000000000000000000000000000");
const QString kDemoGateAccount = QStringLiteral("nina@quillora.local");

// Returns the error text, or nothing when both the page stack and the root are there. The callers
// dereference the two without a further test, so this has to come first.
std::optional<QString> missingServices(const OpenTargetContext &context)
{
    if (!context.pages || !context.root)
        return QStringLiteral("no page stack to open the screen on");
    return std::nullopt;
}

// Lays the page over the home; the page stack's push completes only when it is taken off.
void pushPage(PageStack &pages, const QString &document, const QString &key,
              QVariantMap properties = {})
{
    // Spawned rather than awaited: waiting for the push would hold the opener until the page was
    // closed, and its check could never be returned in time.
    spawn(pages.push(PageRequest{QUrl(kScreens + document), std::move(properties), key}),
          "open a workspace page");
}

OpenResult openMembers(OpenTargetContext &context, const QString &tab)
{
    if (auto missing = missingServices(context))
        return OpenResult::failed(*missing);
    QVariantMap properties;
    // Without a tab the property is left out altogether, rather than passed to the screen as an
    // empty string.
    if (!tab.isEmpty())
        properties.insert(QStringLiteral("startTab"), tab);
    pushPage(*context.pages, QStringLiteral("WorkspaceMembersScreen.qml"),
             QStringLiteral("workspace-members-screen"), properties);
    PageStack *pages = context.pages;
    QPointer<QuilloraApp> root = context.root;
    // The same word serves as the page's start tab and as the choice of store to watch. Any other
    // tab, the empty one included, waits for the members list.
    const bool invites = tab == u"invited";
    // Shown once the list of the tab has been read (or failed to be).
    return OpenResult::showing([pages, root, invites] {
        // The root is tested first, so neither the stack nor the stores are read once it is gone.
        if (!root || pages->depth() < 1)
            return false;
        if (invites) {
            // A failed read ends the wait too; otherwise a list that cannot be loaded would never
            // count as shown.
            const WorkspaceInvitesPhase phase = root->workspaceInvites().phase();
            return phase == WorkspaceInvitesPhase::ready || phase == WorkspaceInvitesPhase::failed;
        }
        const WorkspaceMembersPhase phase = root->workspaceAdmin().phase();
        return phase == WorkspaceMembersPhase::ready || phase == WorkspaceMembersPhase::failed;
    });
}

// The first workspace other than the current one that the person may delete; the current one
// when there is no other.
std::optional<QString> deletableWorkspace(AuthRepository &auth)
{
    // Without a session context there are no memberships to choose from, and the caller reports
    // that nothing can be deleted.
    const SessionContext *session = contextOf(auth.state());
    if (!session)
        return std::nullopt;
    std::optional<QString> current;
    for (const WorkspaceMembership &membership : session->memberships) {
        // Both conditions apply to the current workspace as well, so it is no fallback when it is
        // pending deletion or lacks the capability.
        if (membership.workspace.isPendingDeletion()
            || !membership.capabilities.contains(QStringLiteral("workspace.delete")))
            continue;
        // Take memberships A and B, with A current and both deletable: A is only remembered, then
        // B is returned. If B is pending deletion, the loop runs out and A is returned.
        if (membership.workspace.id != session->workspace.id)
            return membership.workspace.id;
        current = membership.workspace.id;
    }
    // Still empty when no membership passed the test above.
    return current;
}

// `depth` is the number of pages the stack must hold before the target counts as shown: 1 for the
// switcher alone, 2 when `startCreating` makes it push the creation page on top. With 1 in the
// second case, the check would pass on the switcher before the creation page came.
OpenResult openSwitcher(OpenTargetContext &context, QVariantMap properties, int depth)
{
    if (auto missing = missingServices(context))
        return OpenResult::failed(*missing);
    pushPage(*context.pages, QStringLiteral("WorkspaceSwitcherScreen.qml"),
             QStringLiteral("workspace-switcher"), std::move(properties));
    PageStack *pages = context.pages;
    return OpenResult::showing([pages, depth] { return pages->depth() >= depth; });
}

OpenResult openDeleteDialog(OpenTargetContext &context)
{
    // openSwitcher makes the same test, but the root is already dereferenced below, before that
    // call.
    if (auto missing = missingServices(context))
        return OpenResult::failed(*missing);
    // The cast gives null both for a missing layer and for an overlay object of another type, so
    // one test covers the two. The concrete host is needed for its list of requests, which the
    // check reads.
    auto *overlays = dynamic_cast<OverlayHost *>(context.overlays);
    if (!overlays)
        return OpenResult::failed(QStringLiteral("no overlay layer to open the dialog on"));
    // Chosen before anything is pushed, so a person with nothing to delete gets the error and no
    // stray switcher page.
    const std::optional<QString> workspace = deletableWorkspace(context.root->auth());
    if (!workspace)
        return OpenResult::failed(QStringLiteral("no workspace the demo person may delete"));
    // This cannot come back as a failure: openSwitcher fails only through missingServices, which
    // has passed above. Its check can therefore be reused as it is.
    OpenResult opened =
        openSwitcher(context, {{QStringLiteral("askDeleteFor"), *workspace}}, 1);
    // The switcher's own check passes as soon as its page is on the stack, so the host must also
    // hold at least one request, which stands for the dialog.
    return OpenResult::showing([switcherShown = std::move(opened.shown), host = QPointer(overlays)] {
        return switcherShown() && host && host->requests()->rowCount() > 0;
    });
}

// Needs only the root, as no page is pushed here; the page stack is not tested.
OpenResult openInviteOffer(OpenTargetContext &context)
{
    if (!context.root)
        return OpenResult::failed(QStringLiteral("no invite inbox to offer the link to"));
    InviteInbox &inbox = context.root->inviteInbox();
    spawn(inbox.offer(kDemoOfferToken), "offer the demo's invite link");
    // The offer runs on its own, and the check follows it through the inbox. Being shown is not
    // enough: the phase must also have left idle and previewing, so the wait lasts until the
    // preview has ended, whatever its outcome.
    return OpenResult::showing([inbox = QPointer(&inbox)] {
        if (!inbox || !inbox->isShown())
            return false;
        const InviteInboxPhase phase = inbox->phase();
        return phase != InviteInboxPhase::idle && phase != InviteInboxPhase::previewing;
    });
}

// Opens nothing itself: it waits for the account's sign-in to end without a workspace and for the
// router to stand on the workspace route. Both are required, since the status alone does not tell
// that the route has followed. It takes the root instead of a target context, and is registered as
// `openOutsideHome` with `open` left empty.
OpenResult openOnboarding(QuilloraApp &root)
{
    QPointer<QuilloraApp> app(&root);
    return OpenResult::showing([app] {
        return app && app->auth().status() == AuthStatus::WorkspaceMissing
               && app->router().location() == routes::kWorkspace;
    });
}

} // namespace

} // namespace quillora

QUILLORA_OPEN_TARGET(membersTarget, {
    .name = QStringLiteral("members"),
    .argument = {},
    .description = QStringLiteral("the workspace's members screen, as a page"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openMembers(context, {});
    },
})

QUILLORA_OPEN_TARGET(invitesTarget, {
    .name = QStringLiteral("invites"),
    .argument = {},
    .description = QStringLiteral("the members screen on its invitations tab"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openMembers(context, QStringLiteral("invited"));
    },
})

QUILLORA_OPEN_TARGET(workspacesTarget, {
    .name = QStringLiteral("workspaces"),
    .argument = {},
    .description = QStringLiteral("the workspace switcher"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openSwitcher(context, {}, 1);
    },
})

QUILLORA_OPEN_TARGET(workspaceCreateTarget, {
    .name = QStringLiteral("workspace-create"),
    .argument = {},
    .description = QStringLiteral("the creation of a workspace, pushed by the switcher"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openSwitcher(context, {{QStringLiteral("startCreating"), true}}, 2);
    },
})

QUILLORA_OPEN_TARGET(workspaceDeleteTarget, {
    .name = QStringLiteral("workspace-delete"),
    .argument = {},
    .description = QStringLiteral("the switcher with the delete dialog of a workspace open"),
    .open = quillora::openDeleteDialog,
})

QUILLORA_OPEN_TARGET(inviteOfferTarget, {
    .name = QStringLiteral("invite-offer"),
    .argument = {},
    .description = QStringLiteral("the demo workspace's invite link, offered as if opened"),
    .open = quillora::openInviteOffer,
})

QUILLORA_OPEN_TARGET(onboardingTarget, {
    .name = QStringLiteral("onboarding"),
    .argument = {},
    .description = QStringLiteral("the onboarding gate of the demo's account without a workspace"),
    .open = {},
    .openOutsideHome = quillora::openOnboarding,
    .demoAccount = quillora::kDemoGateAccount,
})
