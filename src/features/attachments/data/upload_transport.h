#pragma once
// The one streaming PUT of a file to storage, with progress and cancellation. A transport is
// made per upload (by a factory, so tests and the executor choose the kind) and used once;
// after `cancel` every `put` of it fails with UploadCancelledException.

#include "features/attachments/domain/picked_file.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace quillora {

// The storage PUT failed: retryable for network failures and 5xx answers; not retryable for an
// unreadable file and any other answer, with the status when storage answered. The message
// never names the storage address (its query is a credential).
class UploadTransportException : public std::runtime_error {
public:
    UploadTransportException(QString message, bool retryable, std::optional<int> statusCode = {});

    const QString &message() const { return m_message; }
    bool retryable() const { return m_retryable; }
    std::optional<int> statusCode() const { return m_statusCode; }
    // "UploadTransportException: <message>"
    QString toString() const { return QString::fromUtf8(what()); }

private:
    QString m_message;
    bool m_retryable;
    std::optional<int> m_statusCode;
};

// The storage address is plain http to a host that is not loopback: nothing was sent, and the
// same address will never do (not retryable). `userMessage` is what the person is told.
class ClearTextUploadException : public UploadTransportException {
public:
    ClearTextUploadException();
    static const QString &userMessage();
};

// The PUT was stopped by `cancel`.
class UploadCancelledException : public std::runtime_error {
public:
    UploadCancelledException() : std::runtime_error("UploadCancelledException") {}
};

using UploadHeaders = QList<std::pair<QString, QString>>;
// The number of bytes sent so far.
using UploadProgress = std::function<void(qint64 sent)>;

// The share of a file of `size` bytes that `sent` bytes are, within [0, 1]; a file without
// bytes counts as sent whole (never 0 / 0).
inline double sentFraction(qint64 sent, qint64 size)
{
    if (size <= 0)
        return 1.0;
    return std::clamp(double(sent) / double(size), 0.0, 1.0);
}

class UploadTransport {
public:
    virtual ~UploadTransport() = default;

    // Sends the file's bytes to `uploadUrl` with the grant's headers and Content-Length =
    // `file.byteSize`; completes when storage has accepted them.
    virtual QCoro::Task<> put(PickedFile file, UploadHeaders headers, UploadProgress onProgress,
                              QString uploadUrl) = 0;
    // Stops the PUT in progress and every later one.
    virtual void cancel() = 0;
};

using UploadTransportFactory = std::function<std::shared_ptr<UploadTransport>()>;

} // namespace quillora
