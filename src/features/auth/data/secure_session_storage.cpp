/*
 * Keeps one session as a JSON document in the secure store and retires the older plain preference
 * keys. The member functions at the bottom only forward to free coroutines, which copy their
 * values and refer to the stores, so a waiting operation needs the stores but not the
 * SecureSessionStorage object. A read tries the secure value first and falls back to the legacy
 * keys only when that value is absent or unreadable. A read can therefore also write, delete and
 * log.
 */
#include "features/auth/data/secure_session_storage.h"

#include "core/diagnostics/diagnostic_record.h"
#include "core/json/json.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSessionStorage, "quillora.auth.storage")

namespace quillora {

namespace {

// A stored session and the origin of the server it was stored for (none when the document is
// older than origins).
struct StoredSession {
    Session session;
    std::optional<QUrl> origin;
};

// None unless the text parses, the token is non-empty and the expiry is readable;
// readSessionFrom() then deletes the value as unreadable.
std::optional<StoredSession> decode(const QString &text)
{
    Json json;
    try {
        json = parseJson(text.toUtf8());
    } catch (const FormatException &) {
        return std::nullopt;
    }
    const auto token = lenientString(json, "token");
    const auto expiresText = lenientString(json, "expiresAt");
    if (!token || token->isEmpty() || !expiresText)
        return std::nullopt;
    const auto expiresAt = parseIso8601(*expiresText);
    if (!expiresAt)
        return std::nullopt;
    const auto issuedText = lenientString(json, "issuedAt");
    const auto origin = lenientString(json, "origin");
    // A missing or unreadable issue time does not reject the session. It leaves `issuedAt` empty,
    // and Session::shouldRenewNow() then answers true.
    return StoredSession{
        Session{*token, *expiresAt, issuedText ? parseIso8601(*issuedText) : std::nullopt},
        origin ? std::optional(QUrl(*origin)) : std::nullopt};
}

// decode() reads these same key names, so a rename has to reach both functions, and documents
// already stored still carry the old names.
QString encode(const Session &session, const QUrl &origin)
{
    Json json = Json::object();
    json["token"] = toStd(session.token);
    json["expiresAt"] = toStd(formatIso8601(session.expiresAt));
    json["issuedAt"] = session.issuedAt ? Json(toStd(formatIso8601(*session.issuedAt)))
                                        : Json(nullptr);
    json["origin"] = toStd(origin.toString());
    return QString::fromUtf8(writeCompactBytes(json));
}

// `session` and `origin` are taken by value because the coroutine then holds its own copies;
// references could dangle while the write waits.
QCoro::Task<> writeSessionTo(SecureStore &secureStore, Session session, QUrl origin)
{
    co_await secureStore.write(kSecureSessionKey, encode(session, origin));
}

// Asks for the same minimum as decode(), a non-empty token and a readable expiry, but from
// separate preferences. It only reads; readSessionFrom() removes the keys afterwards through
// forgetLegacySession().
QCoro::Task<std::optional<Session>> takeLegacySession(Preferences &preferences)
{
    const auto token = co_await readPreferenceText(preferences, kPrefLegacySessionToken);
    const auto expiresText = co_await readPreferenceText(preferences, kPrefLegacySessionExpiresAt);
    if (!token || token->isEmpty() || !expiresText)
        co_return std::nullopt;
    const auto expiresAt = parseIso8601(*expiresText);
    if (!expiresAt)
        co_return std::nullopt;
    const auto issuedText = co_await readPreferenceText(preferences, kPrefLegacySessionIssuedAt);
    co_return Session{*token, *expiresAt, issuedText ? parseIso8601(*issuedText) : std::nullopt};
}

QCoro::Task<> forgetLegacySession(Preferences &preferences)
{
    const QString keys[] = {kPrefLegacySessionToken, kPrefLegacySessionExpiresAt,
                            kPrefLegacySessionIssuedAt};
    bool present = false;
    for (const QString &key : keys) {
        if (co_await preferences.value(key))
            present = true;
    }
    // One key found is enough to remove all three, so a partial leftover such as a token without
    // an expiry goes too. With none found, nothing is removed and the preferences stay untouched.
    if (!present)
        co_return;
    for (const QString &key : keys)
        co_await preferences.remove(key);
}

QCoro::Task<> clearSessionIn(SecureStore &secureStore, PreferencesSessionStorage preferences)
{
    // The preference keys are cleared even when the secure store fails; the first failure is
    // raised afterwards.
    std::exception_ptr failure;
    // C++ does not allow co_await inside a catch handler, so the exception is kept and rethrown
    // once the preference keys have been dealt with.
    try {
        co_await secureStore.remove(kSecureSessionKey);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await preferences.clearSession();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<std::optional<Session>> readSessionFrom(SecureStore &secureStore,
                                                    PreferencesSessionStorage preferencesStorage,
                                                    QUrl origin, Clock &clock)
{
    Preferences &preferences = preferencesStorage.preferences();
    if (const auto stored = co_await secureStore.read(kSecureSessionKey)) {
        if (auto decoded = decode(*stored)) {
            // A document without an origin passes this check and is given one further down.
            if (decoded->origin && !isSameOrigin(*decoded->origin, origin)) {
                // Its token must not go to the server this run talks to.
                qCInfo(lcSessionStorage, "stored session of another server; deleted");
                // Clearing comes before the diagnostics record: if it throws, the caller gets that
                // failure and no discard is recorded.
                co_await clearSessionIn(secureStore, preferencesStorage);
                co_await DiagnosticRecord::write(
                    QStringLiteral("session.discarded"),
                    {{QStringLiteral("reason"), QStringLiteral("other_server")}}, clock);
                co_return std::nullopt;
            }
            // A readable secure session wins over the legacy keys, whose contents are not used
            // here.
            co_await forgetLegacySession(preferences);
            // The rewrite adds the origin, so later reads can compare it with the server of their
            // run.
            if (!decoded->origin)
                co_await writeSessionTo(secureStore, decoded->session, origin);
            std::optional<Session> session = decoded->session;
            co_return session;
        }
        qCInfo(lcSessionStorage, "stored session unreadable; deleted");
        // Control goes on to the legacy keys from here, so a damaged document does not hide a
        // session that can still be moved in.
        co_await secureStore.remove(kSecureSessionKey);
    }

    const std::optional<Session> legacy = co_await takeLegacySession(preferences);
    if (!legacy) {
        // Legacy keys that do not add up to a session are removed as well, for example a token
        // whose expiry cannot be parsed.
        co_await forgetLegacySession(preferences);
        co_return std::nullopt;
    }
    // The plain keys go even when the move fails, so a token never stays in a plain file.
    std::exception_ptr failure;
    try {
        co_await writeSessionTo(secureStore, *legacy, origin);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await forgetLegacySession(preferences);
    if (failure)
        std::rethrow_exception(failure);
    qCInfo(lcSessionStorage, "legacy session moved into the secure store");
    co_return legacy;
}

} // namespace

// Deliberately no co_await here: the task of the free coroutine is returned as it is, so no
// coroutine frame holds `this`. The other two operations follow the same rule.
QCoro::Task<std::optional<Session>> SecureSessionStorage::readSession()
{
    return readSessionFrom(m_secureStore, m_preferences, m_origin, m_clock);
}

QCoro::Task<> SecureSessionStorage::writeSession(Session session)
{
    return writeSessionTo(m_secureStore, std::move(session), m_origin);
}

QCoro::Task<> SecureSessionStorage::clearSession()
{
    return clearSessionIn(m_secureStore, m_preferences);
}

} // namespace quillora
