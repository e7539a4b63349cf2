#pragma once
// Pictures for QML whose bytes sit behind the attachment download, which needs the session's
// token: every request goes through the attachments scope's rule (no scope or no session: it
// fails at once), otherwise the scope's downloader answers, from its byte cache at once or with
// one download shared by every request for the same address in flight. The token therefore only
// ever goes where the downloader sends it.
//
// Threads: Qt asks for images on its reader thread; the response hands the fetch to the UI
// thread (where the downloader lives), decodes the bytes on the thread pool with the provider's
// decoder at the requested size, and finishes from there. A failure finishes with no image, and
// with `reportFailures` an error text that names no address (the control then shows its error
// state; without it the control quietly keeps what it draws instead).

#include <QImage>
#include <QPointer>
#include <QQuickAsyncImageProvider>

#include <functional>
#include <optional>

namespace quillora {

class AttachmentsScope;

class ScopeImageProvider : public QQuickAsyncImageProvider {
public:
    // The address an image id stands for; none for an id that is not one.
    using ParseId = std::function<std::optional<QString>(const QString &id)>;
    // Runs on the thread pool: the picture for `requested` (which may be empty), or a null image
    // when the bytes are no picture.
    using Decode = std::function<QImage(const QByteArray &bytes, QSize requested)>;

    // `scope` may be none (nothing to fetch with: every picture fails).
    ScopeImageProvider(AttachmentsScope *scope, ParseId parseId, Decode decode,
                       bool reportFailures);
    ~ScopeImageProvider() override;

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

private:
    QObject *m_uiThread; // lives on the UI thread; runs the fetches there
    QPointer<AttachmentsScope> m_scope;
    ParseId m_parseId;
    Decode m_decode;
    bool m_reportFailures;
};

} // namespace quillora
