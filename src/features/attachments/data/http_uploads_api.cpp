/*
 * Asks the server for upload grants and reports uploads as complete, turning replies into records
 * or typed exceptions. createOrRecover and complete send through post, first check the statuses
 * that mean something special to that call, and leave the rest to readReply. That order matters,
 * since readReply would turn those statuses into general failures. readRecord then converts the
 * JSON record, and a damaged one becomes a retryable failure. createGrant is a narrower entry over
 * createOrRecover that accepts only a fresh grant.
 */
#include "features/attachments/data/http_uploads_api.h"

#include "core/net/api_conventions.h"
#include "core/net/send_request.h"
#include "core/net/transport_exception.h"
#include "features/attachments/data/uploads_api_exception.h"

#include <algorithm>

namespace quillora {

namespace {

// One day, the upper bound for both forms of the header: a request to wait 200000 s yields 86400
// s.
constexpr auto kMaxRetryAfter = std::chrono::seconds(86'400);

std::optional<Duration> retryAfterOf(const HttpResponse &response, Instant now)
{
    const auto header = response.headers.value("retry-after");
    return header ? uploadsRetryAfter(*header, now) : std::nullopt;
}

// Reads a successful reply as one JSON object, or fails as a malformed reply (retryable).
Json replyObject(const HttpResponse &response, const QString &context)
{
    try {
        return decodeReplyObject(response.body);
    } catch (const FormatException &error) {
        throw UploadsApiException(context, QStringLiteral("malformed response: ") + error.message(),
                                  std::nullopt, true);
    }
}

// The general reading of a reply after the call's own checks: 401, the unavailable code, a
// success as a JSON object, any other status as a failure.
Json readReply(const HttpResponse &response, const QString &context, Instant now)
{
    if (response.status == 401)
        throw UploadsSessionInvalidException();
    // Looked up before the success check, so the unavailable code wins even over a 200.
    const std::optional<QString> code = errorCodeOf(response.body);
    if (code == QStringLiteral("attachment_unavailable"))
        throw AttachmentsUnavailableException();
    if (response.status == 200 || response.status == 201)
        return replyObject(response, context);
    const int status = response.status;
    // A timeout, a rate limit or a server error may pass with time; other statuses, such as 403,
    // are reported as final.
    const bool retryable = status == 408 || status == 429 || status >= 500;
    // The body is not quoted: it may carry personal data or the signed storage address.
    QString detail = QStringLiteral("HTTP %1").arg(status);
    // A 503 with the code "busy" reads "HTTP 503 (busy)"; without a code it is just "HTTP 503".
    if (code)
        detail += QStringLiteral(" (") + *code + QLatin1Char(')');
    throw UploadsApiException(context, detail, code, retryable, status,
                              retryAfterOf(response, now));
}

// Returned rather than thrown, so it serves both a throw statement and the failure callback in
// readRecord.
UploadsApiException incompleteReply(const QString &detail)
{
    return UploadsApiException(uploads_texts::kIncompleteReply, detail, std::nullopt, true);
}

// Reads a record of the reply; a format failure (or a wrong type, which is malformed outside
// input too) is an incomplete reply.
template<typename Read>
auto readRecord(Read &&read) -> decltype(read())
{
    return readOutsideInput(std::forward<Read>(read),
                            [](const QString &detail) { return incompleteReply(detail); });
}

} // namespace

std::optional<Duration> uploadsRetryAfter(const QByteArray &header, Instant now)
{
    const QByteArray value = header.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    // Only plain digits count as seconds; "-5" or "1.5" goes on to the date reading below.
    if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        bool ok = false;
        const qint64 seconds = value.toLongLong(&ok);
        // Digits that overflow 64 bits also go on to the date reading. A number that fits is
        // capped before the cast, so a huge count never reaches the conversion to Duration.
        if (ok)
            return std::chrono::duration_cast<Duration>(
                std::min(std::chrono::seconds(seconds), std::chrono::seconds(kMaxRetryAfter)));
    }
    const auto at = parseIso8601(QString::fromUtf8(value));
    if (!at)
        return std::nullopt;
    // A moment already past means no wait, where the subtraction below would give a negative one.
    // At 12:00:00, a header naming 12:00:30 gives 30 s.
    if (*at <= now)
        return Duration::zero();
    return std::min<Duration>(*at - now, kMaxRetryAfter);
}

QString uploadsBodyExcerpt(const QByteArray &body)
{
    // Bytes that are not valid UTF-8 are described by their count alone, such as "<512 bytes>".
    const auto text = strictUtf8(body);
    if (!text)
        return QStringLiteral("<%1 bytes>").arg(body.size());
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("<empty>");
    // Counted in UTF-16 units after trimming: 300 stay whole, 301 become the first 300 and an
    // ellipsis.
    if (trimmed.size() > 300)
        return trimmed.left(300) + QStringLiteral("…");
    return trimmed;
}

HttpUploadsApi::HttpUploadsApi(QUrl baseUrl, HttpClient &client, Clock &clock)
    : m_baseUrl(std::move(baseUrl)), m_client(client), m_clock(clock)
{
}

QCoro::Task<HttpResponse> HttpUploadsApi::post(QString path, QByteArray body, QString token,
                                               QString context)
{
    HttpRequest request;
    request.method = "POST";
    request.url = apiUrl(m_baseUrl, path);
    request.headers = apiHeaders();
    addBearer(request.headers, token);
    addJsonContentType(request.headers);
    addAcceptJson(request.headers);
    request.body = std::move(body);
    // The await stands inside the try, so a transport failure raised while the request runs is
    // caught here and becomes a retryable failure that names the call in its detail.
    try {
        co_return co_await sendRequest(m_client, std::move(request), m_clock);
    } catch (const TransportException &failure) {
        throw UploadsApiException(uploads_texts::kUnreachable,
                                  context + QStringLiteral(": ") + failure.message(), std::nullopt,
                                  true);
    }
}

QCoro::Task<UploadCreateResult> HttpUploadsApi::createOrRecover(
    std::optional<QString> attachmentId, QString fileName, QString contentType, qint64 size,
    QString purpose, QString token)
{
    Json body = Json::object();
    // With no identifier, as when createGrant calls, the key is left out rather than sent as null.
    if (attachmentId)
        body["attachmentId"] = toStd(*attachmentId);
    body["fileName"] = toStd(fileName);
    body["contentType"] = toStd(contentType);
    body["size"] = size;
    body["purpose"] = toStd(purpose);
    const QString context = uploads_texts::kCreateFailed;
    // Taken before the wait, so the code after it reads no member of this object.
    Clock &clock = m_clock;
    const HttpResponse response = co_await post(QStringLiteral("/v1/uploads"),
                                                writeCompactBytes(body), token, context);
    // Checked before readReply, which would report a 400 as a general failure.
    if (response.status == 400)
        throw UploadRefusedException();
    const Json reply = readReply(response, context, clock.now());
    // The upload is looked for first and wins if a reply holds both; an attachment alone means a
    // recovered lifecycle. A success with neither is an incomplete reply and can be retried.
    if (const Json *upload = findMember(reply, "upload"); upload && upload->is_object())
        co_return UploadGrantIssued{readRecord([&] { return UploadGrant::fromJson(*upload); })};
    if (const Json *attachment = findMember(reply, "attachment"); attachment && attachment->is_object())
        co_return UploadLifecycleRecovered{
            readRecord([&] { return Attachment::fromJson(*attachment); })};
    throw incompleteReply(QStringLiteral("upload response without upload or attachment"));
}

QCoro::Task<UploadGrant> HttpUploadsApi::createGrant(QString contentType, QString fileName,
                                                     QString token, qint64 size, QString purpose)
{
    const UploadCreateResult result = co_await createOrRecover(
        std::nullopt, std::move(fileName), std::move(contentType), size, std::move(purpose),
        std::move(token));
    if (const auto *issued = std::get_if<UploadGrantIssued>(&result)) {
        UploadGrant grant = issued->upload;
        co_return grant;
    }
    // A recovered attachment cannot be expressed as a grant, so this caller gets an exception
    // instead.
    throw UploadsApiException(uploads_texts::kAlreadyFinished,
                              QStringLiteral("legacy grant caller received canonical lifecycle"));
}

QCoro::Task<Attachment> HttpUploadsApi::complete(QString attachmentId, QString token)
{
    const QString context = uploads_texts::kCompleteFailed;
    // Refused before anything is sent, because the identifier becomes a segment of the request
    // path.
    if (!isUsablePathSegment(attachmentId))
        throw UploadsApiException(context, QStringLiteral("unusable attachment identifier"));
    Clock &clock = m_clock;
    // The call has no parameters besides the path; an empty object matches the JSON content type
    // that post sets.
    const HttpResponse response =
        co_await post(apiPath(u"/v1/uploads/{}/complete", {attachmentId}), QByteArray("{}"), token,
                      context);
    // Comes before readReply, so both statuses raise this type whatever error code the body holds.
    // The status goes along to tell them apart.
    if (response.status == 404 || response.status == 409)
        throw UploadNotVerifiedException(response.status);
    const Json reply = readReply(response, context, clock.now());
    const Json *attachment = findMember(reply, "attachment");
    if (!attachment || !attachment->is_object())
        throw incompleteReply(QStringLiteral("complete response without an attachment"));
    co_return readRecord([&] { return Attachment::fromJson(*attachment); });
}

} // namespace quillora
