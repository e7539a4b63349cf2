/*
 * Gives each kind of GIF failure its name and builds the exception's message from it, so the log,
 * the store's failure property and what() share one word.
 */
#include "features/attachments/data/gifs_api_exception.h"

namespace quillora {

QString gifFailureName(GifFailure failure)
{
    switch (failure) {
    case GifFailure::offline: return QStringLiteral("offline");
    case GifFailure::provider: return QStringLiteral("provider");
    case GifFailure::providerConfused: return QStringLiteral("providerConfused");
    case GifFailure::providerSlow: return QStringLiteral("providerSlow");
    case GifFailure::query: return QStringLiteral("query");
    case GifFailure::rateLimited: return QStringLiteral("rateLimited");
    case GifFailure::session: return QStringLiteral("session");
    case GifFailure::staleCursor: return QStringLiteral("staleCursor");
    }
    // Reached only by a value outside the enumerators; without a default in the switch, compilers
    // can warn about a kind left out.
    return QStringLiteral("provider");
}

GifsApiException::GifsApiException(GifFailure failure, std::optional<Duration> retryAfter)
    : std::runtime_error(
          QStringLiteral("GifsApiException(GifFailure.%1)").arg(gifFailureName(failure)).toStdString())
    , m_failure(failure)
    , m_retryAfter(retryAfter)
{
}

} // namespace quillora
