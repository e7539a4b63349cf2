#pragma once
// The invite links of the current workspace (the invite list a store works through) and the
// two calls a person makes with a link in hand: preview the token, join with it. Every
// failure is a WorkspaceInvitesException; an invalid, revoked, expired or used-up link is
// InviteInvalidException, a workspace that takes nobody through links
// InviteMembershipDisabledException.

#include "features/workspace/data/invite_listing.h"
#include "features/workspace/data/workspace_invites_exception.h"
#include "features/workspace/domain/invite_acceptance.h"
#include "features/workspace/domain/invite_preview.h"

#include <QCoroTask>
#include <QString>

namespace quillora {

class WorkspaceInvitesApi : public InviteListing {
public:
    // What the token shows; sent without a session, whether or not anyone is signed in.
    virtual QCoro::Task<InvitePreview> preview(QString token) = 0;
    // Joins the workspace of the invite token.
    virtual QCoro::Task<InviteAcceptance> accept(QString commandId, QString sessionToken,
                                                 QString token) = 0;
};

} // namespace quillora
