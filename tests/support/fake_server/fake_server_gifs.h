#pragma once
// The GIF endpoints of the fake workspace server.
//
//     FakeWorkspaceServer server;
//     FakeGifsState &gifs = installGifRoutes(server);
//     gifs.items = {fakeGif("g1"), fakeGif("g2", "кот")};
//
// GET /v1/gifs/trending and GET /v1/gifs/search answer pages of `items` ("limit" per page, the
// cursor being the index of the page's first item as text); search keeps the items whose
// "title" or "alt" contains "q" (case-insensitive). A request without a known session gets 401
// "invalid_session"; one without "X-Workspace-Id" 400 "workspace_required"; an unknown cursor
// 409 "gif_cursor_stale". Refusals are scripted with failNext / respondNext.
//
// GET /media/gifs/:name answers the picture of that name from `pictures` (image/gif), 404
// otherwise; seedGeneratedGifs fills both with animated GIFs of our own.

#include "fake_server.h"
#include "fake_server_caller.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace quillora::test {

struct FakeGifsState {
    QList<Json> items;
    // Cursors that the server no longer knows (answered with "gif_cursor_stale").
    QStringList staleCursors;
    // Pictures served under /media/gifs/<name>.
    QHash<QString, QByteArray> pictures;
};

FakeGifsState &installGifRoutes(FakeWorkspaceServer &server);

// A GIF as the server lists it: a 200 × 200 picture unless told otherwise, titled `title`.
Json fakeGif(const QString &assetId, const QString &title = {}, int width = 200,
             int height = 200);

// Where a generated picture's bytes come from: given the picture's file name and the function
// that draws it, the bytes (the demo server keeps them on disk between starts).
using GeneratedPictureSource =
    std::function<QByteArray(const QString &name, const std::function<QByteArray()> &draw)>;

// Appends `count` GIFs ("gen-1", ...) whose previews are generated animations served by this
// server, of varied shapes, titled in turn with each of `titles` (when given). Each is drawn
// through `source` when given.
void seedGeneratedGifs(FakeWorkspaceServer &server, FakeGifsState &state, int count,
                       const QStringList &titles = {}, int frames = 6,
                       const GeneratedPictureSource &source = {});

} // namespace quillora::test
