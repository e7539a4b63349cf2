#pragma once
// The users and profile clients against the fake workspace server.

#include "api_fixture.h"
#include "auth/qt_printers.h"
#include "fake_server_users.h"
#include "features/users/data/http_profile_api.h"
#include "features/users/data/http_users_api.h"

namespace quillora::test {

class UsersFixture : public ApiFixture {
protected:
    FakeUsersState &state = installUsersRoutes(server);
    HttpUsersApi users{server.baseUrl(), client, clock};
    HttpProfileApi profile{server.baseUrl(), client, clock};
};

} // namespace quillora::test
