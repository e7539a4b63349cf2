/*
 * Serves the fake server's configuration document from state that lives in the server; the handler
 * captures it by reference, so a test's later edits show in the next reply.
 */
#include "fake_server_config.h"

namespace quillora::test {

FakeConfigState &installConfigRoutes(FakeWorkspaceServer &server)
{
    FakeConfigState &state = server.stateOf<FakeConfigState>();
    server.on("GET", QStringLiteral("/v1/config"), [&state](const FakeRequest &request) {
        if (!request.hasHeader("Authorization"))
            return FakeResponse::error(401, QStringLiteral("unauthorized"));
        // With an empty etag the comparison is skipped, otherwise a request without If-None-Match
        // could match it.
        if (!state.etag.isEmpty() && request.header("If-None-Match") == state.etag)
            return FakeResponse::noContent(304);
        auto response = FakeResponse::json(state.document);
        if (!state.etag.isEmpty())
            response.withHeader("ETag", state.etag);
        return response;
    });
    return state;
}

} // namespace quillora::test
