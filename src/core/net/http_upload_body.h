#pragma once
// A request body sent piece by piece instead of held whole: large uploads (a file PUT to
// storage) stream through it, so memory does not grow with the body. Its exact length is known
// before the first byte leaves and goes out as Content-Length.

#include <QByteArray>
#include <QCoroTask>

#include <optional>

namespace quillora {

class HttpUploadBody {
public:
    virtual ~HttpUploadBody() = default;

    // The exact number of bytes the pieces add up to.
    virtual qint64 size() const = 0;
    // The next piece, none once the body has ended. A failure (an unreadable file) is raised
    // here; the client then aborts the exchange, and the body keeps the failure for its owner.
    virtual QCoro::Task<std::optional<QByteArray>> next() = 0;
};

} // namespace quillora
