#include "features/auth/data/secure_session_storage.h"

#include "core/json/json.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSessionStorage, "quillora.auth.storage")

namespace quillora {

namespace {

std::optional<Session> decode(const QString &text)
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
    return Session{*token, *expiresAt, issuedText ? parseIso8601(*issuedText) : std::nullopt};
}

QString encode(const Session &session)
{
    Json json = Json::object();
    json["token"] = toStd(session.token);
    json["expiresAt"] = toStd(formatIso8601(session.expiresAt));
    json["issuedAt"] = session.issuedAt ? Json(toStd(formatIso8601(*session.issuedAt)))
                                        : Json(nullptr);
    return QString::fromUtf8(writeCompactBytes(json));
}

QCoro::Task<> writeSessionTo(SecureStore &secureStore, Session session)
{
    co_await secureStore.write(kSecureSessionKey, encode(session));
}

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
    if (!present)
        co_return;
    for (const QString &key : keys)
        co_await preferences.remove(key);
}

QCoro::Task<std::optional<Session>> readSessionFrom(SecureStore &secureStore,
                                                    Preferences &preferences)
{
    if (const auto stored = co_await secureStore.read(kSecureSessionKey)) {
        if (auto session = decode(*stored)) {
            co_await forgetLegacySession(preferences);
            co_return session;
        }
        qCInfo(lcSessionStorage, "stored session unreadable; deleted");
        co_await secureStore.remove(kSecureSessionKey);
    }

    const std::optional<Session> legacy = co_await takeLegacySession(preferences);
    if (!legacy) {
        co_await forgetLegacySession(preferences);
        co_return std::nullopt;
    }
    // The plain keys go even when the move fails, so a token never stays in a plain file.
    std::exception_ptr failure;
    try {
        co_await writeSessionTo(secureStore, *legacy);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await forgetLegacySession(preferences);
    if (failure)
        std::rethrow_exception(failure);
    qCInfo(lcSessionStorage, "legacy session moved into the secure store");
    co_return legacy;
}

QCoro::Task<> clearSessionIn(SecureStore &secureStore, PreferencesSessionStorage preferences)
{
    // The preference keys are cleared even when the secure store fails; the first failure is
    // raised afterwards.
    std::exception_ptr failure;
    try {
        co_await secureStore.remove(kSecureSessionKey);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await preferences.clearSession();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

QCoro::Task<std::optional<Session>> SecureSessionStorage::readSession()
{
    return readSessionFrom(m_secureStore, m_preferences.preferences());
}

QCoro::Task<> SecureSessionStorage::writeSession(Session session)
{
    return writeSessionTo(m_secureStore, std::move(session));
}

QCoro::Task<> SecureSessionStorage::clearSession()
{
    return clearSessionIn(m_secureStore, m_preferences);
}

} // namespace quillora
