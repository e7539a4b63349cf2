#pragma once
// The GIF endpoints of the workspace server, which forwards them to the outside provider:
// trending and search, a page of 24 at a time. Every failure is a GifsApiException.

#include "features/attachments/data/gifs_api_exception.h"
#include "features/attachments/domain/gif_item.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quillora {

inline constexpr int kGifPageLimit = 24;

struct GifRequest {
    std::optional<QString> country; // not sent when none or empty
    std::optional<QString> cursor;
    QString locale;
    QString token;
};

class GifsApi {
public:
    virtual ~GifsApi() = default;

    // GET /v1/gifs/trending?limit=24&locale=..[&country=..][&cursor=..]
    virtual QCoro::Task<GifPage> trending(GifRequest request) = 0;
    // GET /v1/gifs/search?limit=24&locale=..[&country=..][&cursor=..][&q=..]
    virtual QCoro::Task<GifPage> search(GifRequest request, std::optional<QString> query) = 0;
};

} // namespace quillora
