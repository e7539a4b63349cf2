#pragma once
// Scriptable users and profile clients for store tests (user directory, profile store): every
// call is logged with its arguments and answered by its script; unscripted calls fail with
// std::logic_error unless a script has a fallback (answerAlways).
//
//     FakeUsersApi users;
//     users.onList.succeed(WorkspaceUserPage{{anna, boris}, std::nullopt});
//     users.onById.fail(UsersSessionInvalidException());

#include "features/users/data/profile_api.h"
#include "features/users/data/users_api.h"
#include "scripted_call.h"

namespace quillora::test {

class FakeUsersApi final : public UsersApi {
public:
    CallLog log;
    ScriptedCall<WorkspaceUserPage> onList{"list"};
    ScriptedCall<std::optional<WorkspaceUser>> onById{"byId"};

    QCoro::Task<WorkspaceUserPage> list(QString token, std::optional<QString> query = std::nullopt,
                                        std::optional<QString> cursor = std::nullopt) override;
    QCoro::Task<std::optional<WorkspaceUser>> byId(QString token, QString id) override;
};

class FakeProfileApi final : public ProfileApi {
public:
    CallLog log; // "update" args: absent edits are not in the object, cleared ones are null
    ScriptedCall<WorkspaceUser> onRead{"read"};
    ScriptedCall<WorkspaceUser> onUpdate{"update"};

    QCoro::Task<WorkspaceUser> read(QString token) override;
    QCoro::Task<WorkspaceUser> update(QString token, qint64 expectedVersion,
                                      std::optional<QString> firstName,
                                      ProfileEdit<QString> lastName, ProfileEdit<QString> jobTitle,
                                      ProfileEdit<QString> about,
                                      ProfileEdit<QString> avatarAttachmentId) override;
};

} // namespace quillora::test
