/*
 * Each public method describes its request as a Call and hands it to exchange, which sends it and
 * gives back a JSON object or raises a CredentialsException. Failures reach the caller by three
 * roads: a transport failure gets a connection text, a status outside the accepted set goes
 * through refusal, and a successful reply of the wrong shape is caught by readReply. The methods
 * that yield a session also read the clock once the reply is in and pass that instant to the
 * parser.
 */
#include "features/auth/data/credentials_api.h"

#include "core/net/api_conventions.h"
#include "core/net/clear_text_policy.h"
#include "core/net/send_request.h"
#include "core/net/transport_exception.h"
#include "core/util/trim_unicode.h"
#include "features/auth/data/credentials_exception.h"

#include <chrono>

namespace quillora {

// One request described as data. The methods below fill it by position, so moving or inserting a
// field shifts the meaning of each braced initialiser. Whether a body is present also decides
// which header set is sent.
struct CredentialsApi::Call {
    QByteArray method;
    QString path;
    std::optional<Json> body;
    // Set for the calls that act for a signed-in person; its presence adds the Authorization
    // header.
    std::optional<QString> token;
    bool onlyNoContent = false; // 204 is the only success; otherwise 200 to 202
    // The person's text when messageFor finds nothing for the server's code or status.
    QString fallbackText;
};

namespace {

// The header sets of the credential calls, each in its fixed order: a call with a JSON body
// sends the contract, Content-Type and Accept (and, signed in, Authorization last); a signed-in
// call without a body sends the session set (contract, Authorization, Accept).
HttpHeaders credentialHeaders(bool jsonBody, const std::optional<QString> &token)
{
    HttpHeaders headers = apiHeaders();
    if (jsonBody) {
        addJsonContentType(headers);
        addAcceptJson(headers);
        if (token)
            addBearer(headers, *token);
    } else {
        if (token)
            addBearer(headers, *token);
        addAcceptJson(headers);
    }
    return headers;
}

const QString kIncompleteReply = QStringLiteral("Сервер вернул неполный ответ");
const QString kSendCodeFailed = QStringLiteral("Не удалось отправить код");
const QString kChangePasswordFailed = QStringLiteral("Не удалось изменить пароль");
constexpr Duration kDefaultRetryAfter = std::chrono::seconds(60);

// Zero, negative, overflowing and non-numeric text all give none: "120" yields 120, while "0" or
// an HTTP date yields nothing and lets the caller look elsewhere.
std::optional<qint64> positiveInt(const QByteArray &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value > 0 ? std::optional(value) : std::nullopt;
}

// A usable header wins on any refused status, not just 429. Without one, a wait is given only for
// 429 or resend_too_soon: the body's value if positive, else 60 seconds. So a 429 with header "0"
// and 30 in the body gives 30 seconds, and a 400 with invalid_otp and no header gives none.
std::optional<Duration> retryAfterOf(const HttpResponse &response, const Json &body,
                                     const std::optional<QString> &code)
{
    if (const auto header = response.headers.value("retry-after")) {
        if (const auto seconds = positiveInt(*header))
            return std::chrono::seconds(*seconds);
    }
    // An absent code compares unequal to the literal, so it needs no check of its own.
    if (response.status == 429 || code == QStringLiteral("resend_too_soon")) {
        const auto seconds = lenientInt(body, "retryAfterSeconds");
        if (seconds && *seconds > 0)
            return std::chrono::seconds(*seconds);
        return kDefaultRetryAfter;
    }
    return std::nullopt;
}

// Goes from the most specific clue to the least: a known code, a 404 without a code, a 429, then
// the caller's fallback. An unknown code does not end the search, so with 429 it still gets the
// rate-limit text, while with 404 it gets the fallback.
QString messageFor(const std::optional<QString> &code, int status,
                   const std::optional<Duration> &retryAfter, const QString &fallback)
{
    // Zero stands for no known wait; the texts below then leave the number out.
    const qint64 seconds =
        retryAfter ? std::chrono::duration_cast<std::chrono::seconds>(*retryAfter).count() : 0;
    if (code) {
        static const std::pair<const char *, const char *> kTexts[] = {
            {"invalid_credentials", "Неверная почта или пароль"},
            {"password_not_configured",
             "У этого аккаунта ещё нет пароля. Задайте его через «Забыли пароль»"},
            {"invalid_otp", "Код не подошёл. Проверьте цифры"},
            {"invalid_challenge", "Срок действия кода истёк. Запросите новый"},
            {"invalid_registration_token", "Подтверждение устарело. Начните регистрацию заново"},
            {"email_in_use", "Эта почта уже занята"},
            {"invalid_request", "Проверьте введённые данные"},
        };
        // The codes are ASCII and can be compared as Latin-1, but the texts are Cyrillic and have
        // to be decoded as UTF-8.
        for (const auto &[known, text] : kTexts) {
            if (*code == QLatin1StringView(known))
                return QString::fromUtf8(text);
        }
        // retryAfterOf gives this code a wait even when the server names none, so the text then
        // says 60 seconds.
        if (*code == QStringLiteral("resend_too_soon")) {
            return seconds >= 1
                ? QStringLiteral("Новый код можно запросить через %1 с").arg(seconds)
                : QStringLiteral("Новый код можно запросить чуть позже");
        }
        // This code brings no default wait by itself: under a status other than 429 and without a
        // usable header, the text without a number is chosen.
        if (*code == QStringLiteral("rate_limited")) {
            return seconds > 0 ? QStringLiteral("Слишком много попыток. Повторите через %1 с").arg(seconds)
                               : QStringLiteral("Слишком много попыток. Повторите позже");
        }
        if (*code == QStringLiteral("invalid_provider_credential"))
            return QStringLiteral("Вход через провайдера не удался");
        if (*code == QStringLiteral("reauthentication_required"))
            return QStringLiteral("Подтвердите вход, чтобы продолжить");
    }
    // Without a code, a 404 is taken to mean that the server lacks the route. With a code, the
    // server did handle the request, so this text would mislead.
    if (!code && status == 404)
        return QStringLiteral("Эта возможность ещё не включена на сервере");
    if (status == 429)
        return QStringLiteral("Слишком много попыток. Повторите позже");
    return fallback;
}

// The refusal of a call: the server's code, the wait it asks for and the person's text.
CredentialsException refusal(const HttpResponse &response, const QString &path,
                             const QString &fallback)
{
    // Error bodies are small; they are read without the reply size cap.
    Json body = Json::object();
    // A body that is not JSON, or is JSON but not an object, leaves the empty object in place. An
    // HTML error page thus still ends as a refusal built from the status and the fallback, not as
    // a parse error.
    try {
        Json parsed = parseJson(response.body);
        if (parsed.is_object())
            body = std::move(parsed);
    } catch (const FormatException &) {
    }
    // The order matters: the wait depends on the code, and the text depends on both.
    const std::optional<QString> code = errorCodeOf(body);
    const std::optional<Duration> retryAfter = retryAfterOf(response, body, code);
    return CredentialsException(messageFor(code, response.status, retryAfter, fallback), code,
                                retryAfter, httpFailureDetail(path, response.status, code));
}

// Reads a successful reply; a reply of the wrong shape is the server's fault.
template<typename Read>
auto readReply(Read read)
{
    // The reader's complaint goes into the exception's detail, while the person sees one fixed
    // text whatever field was wrong.
    return readOutsideInput(read, [](const QString &detail) {
        return CredentialsException(kIncompleteReply, std::nullopt, std::nullopt, detail);
    });
}

// Builds a body of text members only; a key given twice keeps its last value.
Json object(std::initializer_list<std::pair<const char *, QString>> members)
{
    Json json = Json::object();
    for (const auto &[key, value] : members)
        json[key] = toStd(value);
    return json;
}

} // namespace

// The HTTP client and the clock are held by reference, so this object owns neither and both must
// outlive it.
CredentialsApi::CredentialsApi(QUrl baseUrl, HttpClient &client, Clock &clock)
    : m_baseUrl(std::move(baseUrl)), m_client(client), m_clock(clock)
{
}

QCoro::Task<Json> CredentialsApi::exchange(Call call)
{
    HttpRequest request;
    request.method = call.method;
    request.url = apiUrl(m_baseUrl, call.path);
    request.headers = credentialHeaders(call.body.has_value(), call.token);
    if (call.body)
        request.body = writeCompactBytes(*call.body);

    HttpResponse response;
    try {
        // From here on only the frame's own call and response are used, not the members, so this
        // object may be destroyed while the reply is pending. Reading a member after the wait
        // would break that.
        response = co_await sendRequest(m_client, std::move(request), m_clock);
    } catch (const TransportException &error) {
        // A server configured over plain http is named as such, not as a lost connection.
        throw CredentialsException(error.kind() == TransportFailureKind::Insecure
                                       ? kClearTextServerRefused
                                       : QStringLiteral("Нет соединения"),
                                   std::nullopt, std::nullopt,
                                   QStringLiteral("%1: %2").arg(call.path, error.message()));
    }

    // A 200 to changePassword is therefore raised as a refusal, and so is a 204 to startEmail.
    const bool success = call.onlyNoContent ? response.status == 204
                                            : response.status >= 200 && response.status <= 202;
    if (!success)
        throw refusal(response, call.path, call.fallbackText);
    // The status has already said that the step succeeded, so an undecodable body becomes an empty
    // object. changePassword and deleteAccount ignore it; the other methods leave it to their
    // reader to judge the missing fields.
    try {
        co_return decodeJsonObject(response);
    } catch (const FormatException &) {
        co_return Json::object();
    }
}

QCoro::Task<EmailStart> CredentialsApi::startEmail(QString email)
{
    Call call{"POST", QStringLiteral("/v1/auth/email/start"),
              object({{"email", trimUnicode(email)}}), std::nullopt, false,
              QStringLiteral("Не удалось начать вход")};
    const Json body = co_await exchange(std::move(call));
    co_return readReply([&] { return EmailStart::fromJson(body); });
}

QCoro::Task<SignedInSession> CredentialsApi::signInWithPassword(QString email, QString password)
{
    // The address is trimmed, but the password goes out exactly as given, since spaces may be part
    // of it.
    Call call{"POST", QStringLiteral("/v1/auth/email/password"),
              object({{"email", trimUnicode(email)}, {"password", password}}), std::nullopt,
              false, QStringLiteral("Не удалось войти")};
    Clock &clock = m_clock; // the reply may outlive this client; the clock outlives both
    const Json body = co_await exchange(std::move(call));
    // Taken after the wait, so the time spent on the network does not make the instant too early.
    const Instant readAt = clock.now();
    co_return readReply([&] { return SignedInSession::fromJson(body, readAt); });
}

QCoro::Task<RegistrationProof> CredentialsApi::verifyOtp(QString challengeId, QString code)
{
    // Success yields a proof, not a session; the session comes from completeRegistration, which
    // takes a registration token.
    Call call{"POST", QStringLiteral("/v1/auth/email/otp/verify"),
              object({{"challengeId", challengeId}, {"code", code}}), std::nullopt, false,
              QStringLiteral("Не удалось проверить код")};
    const Json body = co_await exchange(std::move(call));
    co_return readReply([&] { return RegistrationProof::fromJson(body); });
}

QCoro::Task<OtpChallenge> CredentialsApi::resendOtp(QString challengeId)
{
    Call call{"POST", QStringLiteral("/v1/auth/email/otp/resend"),
              object({{"challengeId", challengeId}}), std::nullopt, false, kSendCodeFailed};
    const Json body = co_await exchange(std::move(call));
    co_return readReply([&] { return OtpChallenge::fromJson(body); });
}

QCoro::Task<SignedInSession> CredentialsApi::completeRegistration(QString displayName,
                                                                  QString password,
                                                                  QString registrationToken)
{
    // Only the display name is trimmed; the password and the token are sent unchanged.
    Call call{"POST", QStringLiteral("/v1/auth/email/complete"),
              object({{"registrationToken", registrationToken},
                      {"password", password},
                      {"displayName", trimUnicode(displayName)}}),
              std::nullopt, false, QStringLiteral("Не удалось завершить регистрацию")};
    Clock &clock = m_clock; // the reply may outlive this client; the clock outlives both
    const Json body = co_await exchange(std::move(call));
    const Instant readAt = clock.now();
    co_return readReply([&] { return SignedInSession::fromJson(body, readAt); });
}

QCoro::Task<OtpChallenge> CredentialsApi::forgotPassword(QString email)
{
    Call call{"POST", QStringLiteral("/v1/auth/password/forgot"),
              object({{"email", trimUnicode(email)}}), std::nullopt, false, kSendCodeFailed};
    const Json body = co_await exchange(std::move(call));
    co_return readReply([&] { return OtpChallenge::fromJson(body); });
}

QCoro::Task<OtpChallenge> CredentialsApi::resendPasswordCode(QString challengeId)
{
    Call call{"POST", QStringLiteral("/v1/auth/password/resend"),
              object({{"challengeId", challengeId}}), std::nullopt, false, kSendCodeFailed};
    const Json body = co_await exchange(std::move(call));
    co_return readReply([&] { return OtpChallenge::fromJson(body); });
}

QCoro::Task<SignedInSession> CredentialsApi::resetPassword(QString challengeId, QString code,
                                                           QString password)
{
    // A reset also signs the person in: its reply is read as a session, just as in
    // signInWithPassword.
    Call call{"POST", QStringLiteral("/v1/auth/password/reset"),
              object({{"challengeId", challengeId}, {"code", code}, {"password", password}}),
              std::nullopt, false, kChangePasswordFailed};
    Clock &clock = m_clock; // the reply may outlive this client; the clock outlives both
    const Json body = co_await exchange(std::move(call));
    const Instant readAt = clock.now();
    co_return readReply([&] { return SignedInSession::fromJson(body, readAt); });
}

QCoro::Task<> CredentialsApi::changePassword(QString currentPassword, QString newPassword,
                                             QString token)
{
    // The one call with both a body and a token, so it sends the JSON header set with
    // Authorization last. It returns nothing, so the caller keeps the session it holds.
    Call call{"POST", QStringLiteral("/v1/auth/password/change"),
              object({{"currentPassword", currentPassword}, {"newPassword", newPassword}}),
              token, true, kChangePasswordFailed};
    co_await exchange(std::move(call));
}

QCoro::Task<> CredentialsApi::deleteAccount(QString token)
{
    // Without a body, the request gets the session header set and no JSON content type is added.
    Call call{"DELETE", QStringLiteral("/v1/account"), std::nullopt, token, true,
              QStringLiteral("Не удалось удалить аккаунт")};
    co_await exchange(std::move(call));
}

} // namespace quillora
