/*
 * Serves pages of a GIF list, and the pictures behind it, from state kept with the fake server.
 * Both list routes go through one paging function, which filters first and then cuts a window, so
 * a cursor counts positions in the filtered list. The seeding function builds on the plain item
 * maker, replaces its placeholder URLs with ones the picture route can answer, and stores bytes
 * under the same file name. Routes read the state at request time, so a test may change it after
 * installing them.
 */
#include "fake_server_gifs.h"

#include "generated_gifs.h"

namespace quillora::test {

namespace {

// The session is checked before the workspace header, so a request lacking both gets the session
// error.
FakeResponse gifPage(FakeWorkspaceServer &server, FakeGifsState &state,
                     const FakeRequest &request, bool search)
{
    if (!fakeCallerOf(server, request))
        return fakeInvalidSession();
    if (request.header("X-Workspace-Id").isEmpty())
        return fakeError(400, "workspace_required");
    // An absent limit means 24. Text that is not a number converts to 0 and is raised to 1, and
    // 200 is cut to 50.
    const int limit = qBound(1, request.queryValue(QStringLiteral("limit")).value_or(QStringLiteral("24")).toInt(), 50);
    const QString query = request.queryValue(QStringLiteral("q")).value_or(QString());
    QList<Json> matching;
    for (const Json &item : state.items) {
        // An empty query is contained in every string, so a search without "q" keeps the whole
        // list.
        if (search) {
            const QString title = lenientString(item, "title").value_or(QString());
            const QString alt = lenientString(item, "alt").value_or(QString());
            if (!title.contains(query, Qt::CaseInsensitive) && !alt.contains(query, Qt::CaseInsensitive))
                continue;
        }
        matching.append(item);
    }
    int start = 0;
    // A cursor equal to the list's size is accepted and gives an empty page. Text that is not a
    // number, an index out of range and a cursor listed as stale all get the same 409.
    if (const auto cursor = request.queryValue(QStringLiteral("cursor"))) {
        bool ok = false;
        start = cursor->toInt(&ok);
        if (!ok || start < 0 || start > matching.size() || state.staleCursors.contains(*cursor))
            return fakeError(409, "gif_cursor_stale");
    }
    Json items = Json::array();
    for (int i = start; i < matching.size() && i < start + limit; ++i)
        items.push_back(matching[i]);
    Json body = Json::object();
    body["items"] = std::move(items);
    // With 60 matches and a limit of 24 the cursors run "24", "48", then null, since 72 is past
    // the end.
    const int next = start + limit;
    body["nextCursor"] = next < matching.size() ? Json(toStd(QString::number(next))) : Json(nullptr);
    body["locale"] = toStd(request.queryValue(QStringLiteral("locale")).value_or(QString()));
    body["country"] = nullptr;
    return FakeResponse::json(body);
}

} // namespace

FakeGifsState &installGifRoutes(FakeWorkspaceServer &server)
{
    FakeGifsState &state = server.stateOf<FakeGifsState>();
    // The handlers outlive this call, so they capture pointers by value; the state must keep its
    // address while the routes exist.
    FakeGifsState *gifs = &state;
    FakeWorkspaceServer *owner = &server;
    server.on("GET", QStringLiteral("/v1/gifs/trending"), [gifs, owner](const FakeRequest &request) {
        return gifPage(*owner, *gifs, request, false);
    });
    server.on("GET", QStringLiteral("/v1/gifs/search"), [gifs, owner](const FakeRequest &request) {
        return gifPage(*owner, *gifs, request, true);
    });
    // This route looks only at the name and makes neither of gifPage's two checks.
    server.on("GET", QStringLiteral("/media/gifs/:name"), [gifs](const FakeRequest &request) {
        const auto found = gifs->pictures.constFind(request.param(QStringLiteral("name")));
        if (found == gifs->pictures.constEnd())
            return FakeResponse::error(404, QStringLiteral("not_found"));
        return FakeResponse::text(*found, 200, "image/gif");
    });
    return state;
}

void seedGeneratedGifs(FakeWorkspaceServer &server, FakeGifsState &state, int count,
                       const QStringList &titles, int frames,
                       const GeneratedPictureSource &source)
{
    // Landscape, square and portrait shapes in turn, so the rows pack unevenly.
    static constexpr int kSizes[][2] = {{200, 150}, {160, 160}, {150, 200}, {240, 120}, {180, 135}};
    // Numbering continues from the list's length: with 5 items present, a count of 3 adds gen-6 to
    // gen-8.
    const int first = static_cast<int>(state.items.size()) + 1;
    for (int i = first; i < first + count; ++i) {
        const QString id = QStringLiteral("gen-%1").arg(i);
        // Numbers start at 1, so gen-1 takes the second shape, 160 by 160, and gen-5 the first.
        // Titles rotate by the same rule.
        const auto &size = kSizes[i % 5];
        const QString title = titles.isEmpty() ? QString() : titles[i % titles.size()];
        Json item = fakeGif(id, title, size[0], size[1]);
        const QString name = id + QStringLiteral(".gif");
        // The base URL is copied into the item here, so it must be final before seeding.
        item["previewUrl"] = toStd(server.baseUrl().toString() + QStringLiteral("/media/gifs/") + name);
        item["mediaUrl"] = toStd(server.baseUrl().toString() + QStringLiteral("/media/gifs/") + name);
        // Previews are drawn at about half the listed size.
        const auto draw = [i, size, frames] {
            // Integer division rounds down: 180 by 135 is drawn at 90 by 67.
            return generateAnimatedGif(i, size[0] / 2, size[1] / 2, frames);
        };
        // A source receives the drawing function uncalled and can return stored bytes without
        // drawing.
        state.pictures.insert(name, source ? source(name, draw) : draw());
        state.items.append(std::move(item));
    }
}

Json fakeGif(const QString &assetId, const QString &title, int width, int height)
{
    Json item = Json::object();
    item["provider"] = "klipy";
    item["assetId"] = toStd(assetId);
    item["previewUrl"] = toStd(QStringLiteral("https://media.example/preview/%1.gif").arg(assetId));
    item["mediaUrl"] = toStd(QStringLiteral("https://media.example/full/%1.gif").arg(assetId));
    item["width"] = width;
    item["height"] = height;
    item["format"] = "gif";
    item["alt"] = nullptr;
    item["title"] = toStd(title);
    item["attribution"] = Json{{"provider", "klipy"}, {"label", "Powered by KLIPY"}};
    return item;
}

} // namespace quillora::test
