#pragma once
// The users client: pages of the workspace's user directory and single persons, from
// /v1/users. Every failure reaches the caller as UsersApiException or, for an invalid session,
// UsersSessionInvalidException.

#include "features/users/data/users_api_exception.h"
#include "features/users/domain/workspace_user.h"
#include "features/users/domain/workspace_user_page.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quillora {

inline constexpr int kUsersPageLimit = 50;

class UsersApi {
public:
    virtual ~UsersApi() = default;

    // GET /v1/users?limit=50[&q=<query>][&cursor=<cursor>]. The query is sent as given
    // (callers trim it).
    virtual QCoro::Task<WorkspaceUserPage> list(QString token,
                                                std::optional<QString> query = std::nullopt,
                                                std::optional<QString> cursor = std::nullopt) = 0;
    // GET /v1/users/{id}; none for HTTP 404.
    virtual QCoro::Task<std::optional<WorkspaceUser>> byId(QString token, QString id) = 0;
};

} // namespace quillora
