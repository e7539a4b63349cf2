/*
 * Fetches a page of GIFs and sorts what goes wrong into the kinds of GifFailure. trending and
 * search differ only in path and query; both go through get, which builds the address, sends the
 * request and hands status and body to readReply. That function needs no network, and leaves any
 * status but 200 to throwRefusal, which picks the exception from the status and the server's error
 * code.
 */
#include "features/attachments/data/http_gifs_api.h"

#include "core/json/json.h"
#include "core/net/api_conventions.h"
#include "core/net/send_request.h"
#include "core/net/transport_exception.h"

namespace quillora {

namespace {

// The body as a JSON object, or none when it is not one (plain text, empty, oversized).
std::optional<Json> objectOf(const QByteArray &body)
{
    if (body.isEmpty())
        return std::nullopt;
    try {
        return decodeJsonObject(body);
    } catch (const FormatException &) {
        return std::nullopt;
    }
}

// A body of {"error":{"retryAfterMs":3000}} gives 3 s. A missing, fractional, zero or negative
// value counts as no wait named, and the rate limit is still raised without one.
std::optional<Duration> retryAfterOf(const std::optional<Json> &body)
{
    if (!body)
        return std::nullopt;
    const Json *error = findMember(*body, "error");
    if (!error || !error->is_object())
        return std::nullopt;
    const Json *wait = findMember(*error, "retryAfterMs");
    if (!wait || !wait->is_number_integer())
        return std::nullopt;
    const qint64 ms = wait->get<qint64>();
    if (ms <= 0)
        return std::nullopt;
    return std::chrono::milliseconds(ms);
}

[[noreturn]] void throwRefusal(int status, const QByteArray &body)
{
    // Decided by the status alone, so a 401 with an empty body or plain text still reads as an
    // invalid session.
    if (status == 401)
        throw GifsSessionInvalidException();
    const std::optional<Json> object = objectOf(body);
    const std::optional<QString> code = object ? errorCodeOf(*object) : std::nullopt;
    const QString c = code.value_or(QString());
    if (c == u"invalid_session")
        throw GifsSessionInvalidException();
    if (c == u"gif_query_invalid")
        throw GifsApiException(GifFailure::query);
    if (c == u"gif_cursor_stale")
        throw GifsApiException(GifFailure::staleCursor);
    if (c == u"gif_rate_limited")
        throw GifsApiException(GifFailure::rateLimited, retryAfterOf(object));
    if (c == u"gif_provider_timeout")
        throw GifsApiException(GifFailure::providerSlow);
    if (c == u"gif_provider_invalid_response")
        throw GifsApiException(GifFailure::providerConfused);
    // Takes unknown codes as well as bodies without a readable one.
    throw GifsApiException(GifFailure::provider);
}

} // namespace

HttpGifsApi::HttpGifsApi(QUrl baseUrl, HttpClient &client, Clock &clock)
    : m_baseUrl(std::move(baseUrl)), m_client(client), m_clock(clock)
{
}

GifPage HttpGifsApi::readReply(int status, const QByteArray &body)
{
    if (status != 200)
        throwRefusal(status, body);
    const std::optional<Json> object = objectOf(body);
    if (!object)
        throw GifsApiException(GifFailure::provider);
    const Json *items = findMember(*object, "items");
    if (!items || !items->is_array())
        throw GifsApiException(GifFailure::provider);
    GifPage page;
    for (const Json &element : *items) {
        // An element that does not parse is left out instead of failing the page, so a page may
        // hold fewer items than the limit asked for.
        if (auto item = GifItem::fromJson(element))
            page.items.append(std::move(*item));
    }
    // Without a string here nextCursor stays unset; GifStore then has no cursor, and loadMore
    // returns at once.
    if (const Json *cursor = findMember(*object, "nextCursor"); cursor && cursor->is_string())
        page.nextCursor = toQString(cursor->get<std::string>());
    return page;
}

QCoro::Task<GifPage> HttpGifsApi::trending(GifRequest request)
{
    return get(QStringLiteral("/v1/gifs/trending"), std::move(request), std::nullopt);
}

QCoro::Task<GifPage> HttpGifsApi::search(GifRequest request, std::optional<QString> query)
{
    return get(QStringLiteral("/v1/gifs/search"), std::move(request), std::move(query));
}

QCoro::Task<GifPage> HttpGifsApi::get(QString path, GifRequest request,
                                      std::optional<QString> query)
{
    QueryItems items{{QStringLiteral("limit"), QString::number(kGifPageLimit)},
                     {QStringLiteral("locale"), request.locale}};
    if (request.country && !request.country->isEmpty())
        items.append({QStringLiteral("country"), *request.country});
    if (request.cursor)
        items.append({QStringLiteral("cursor"), *request.cursor});
    if (query)
        items.append({QStringLiteral("q"), *query});

    HttpRequest http;
    http.url = apiUrl(m_baseUrl, path, items);
    addBearer(http.headers, request.token);
    HttpResponse response;
    try {
        response = co_await sendRequest(m_client, std::move(http), m_clock);
    } catch (const TransportException &) {
        // Translated because GifStore::load catches only GifsApiException and what derives from
        // it.
        throw GifsApiException(GifFailure::offline);
    }
    co_return readReply(response.status, response.body);
}

} // namespace quillora
