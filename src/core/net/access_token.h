#pragma once
// How stores ask for the current access token: through a getter handed to them at
// construction. An empty token counts as none, so a store never sends a request without one.

#include <QString>

#include <functional>
#include <optional>

namespace quillora {

using AccessTokenGetter = std::function<std::optional<QString>()>;

// The getter's token; none when there is no getter, it gives none, or it gives an empty text.
inline std::optional<QString> currentAccessToken(const AccessTokenGetter &getter)
{
    auto token = getter ? getter() : std::nullopt;
    if (token && token->isEmpty())
        return std::nullopt;
    return token;
}

} // namespace quillora
