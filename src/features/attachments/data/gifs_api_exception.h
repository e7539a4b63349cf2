#pragma once
// Failures of the GIF endpoints. The store tells an invalid session apart by its type and words
// nothing itself: the picker turns each kind into its notice.

#include "core/time/instant.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace quillora {

enum class GifFailure {
    offline,
    provider,
    providerConfused,
    providerSlow,
    query,
    rateLimited,
    session,
    staleCursor,
};

// "offline", "providerSlow", ...
QString gifFailureName(GifFailure failure);

class GifsApiException : public std::runtime_error {
public:
    explicit GifsApiException(GifFailure failure, std::optional<Duration> retryAfter = {});

    GifFailure failure() const { return m_failure; }
    // Only with rateLimited, and only when the server named a wait.
    const std::optional<Duration> &retryAfter() const { return m_retryAfter; }
    // "GifsApiException(GifFailure.<name>)"
    QString toString() const { return QString::fromUtf8(what()); }

private:
    GifFailure m_failure;
    std::optional<Duration> m_retryAfter;
};

// A 401 reply or the code "invalid_session": the caller revalidates the sign-in.
class GifsSessionInvalidException : public GifsApiException {
public:
    GifsSessionInvalidException() : GifsApiException(GifFailure::session) {}
};

} // namespace quillora
