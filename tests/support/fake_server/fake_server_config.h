#pragma once
// GET /v1/config on the fake workspace server: the configuration document with an entity tag,
// 304 when the request's If-None-Match names the current tag.

#include "fake_server.h"

namespace quillora::test {

struct FakeConfigState {
    Json document = Json::parse(R"({"schemaVersion":1,"reactions":{"allowed":["👍","🙏"]}})");
    QByteArray etag = "\"v1\""; // empty: the reply carries no ETag
};

FakeConfigState &installConfigRoutes(FakeWorkspaceServer &server);

} // namespace quillora::test
