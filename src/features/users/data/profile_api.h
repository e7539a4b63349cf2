#pragma once
// The profile client: the signed-in user's own profile at /v1/profile, read and changed with
// optimistic versioning. Every failure is a ProfileException (or one of its subclasses).

#include "features/users/data/profile_edit.h"
#include "features/users/data/profile_exception.h"
#include "features/users/domain/workspace_user.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quillora {

class ProfileApi {
public:
    virtual ~ProfileApi() = default;

    // GET /v1/profile.
    virtual QCoro::Task<WorkspaceUser> read(QString token) = 0;

    // PATCH /v1/profile with "expectedVersion", then "firstName" when given, then "lastName",
    // "jobTitle", "about" and "avatarAttachmentId" each when its edit is set (its value or
    // null). With nothing to change no request is made and a plain ProfileException
    // ("Ничего не изменилось.", code "profile_unchanged") is raised.
    virtual QCoro::Task<WorkspaceUser> update(QString token, qint64 expectedVersion,
                                              std::optional<QString> firstName,
                                              ProfileEdit<QString> lastName,
                                              ProfileEdit<QString> jobTitle,
                                              ProfileEdit<QString> about,
                                              ProfileEdit<QString> avatarAttachmentId) = 0;
};

} // namespace quillora
