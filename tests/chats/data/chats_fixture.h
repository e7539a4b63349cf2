#pragma once
// The chats client against the fake workspace server.

#include "api_fixture.h"
#include "auth/qt_printers.h"
#include "fake_server_chats.h"
#include "features/chats/data/group_invites_api.h"
#include "features/chats/data/http_chats_api.h"

namespace quillora::test {

class ChatsFixture : public ApiFixture {
protected:
    FakeChatsState &state = installChatsRoutes(server, clock);
    HttpChatsApi api{server.baseUrl(), client, clock};
};

} // namespace quillora::test
