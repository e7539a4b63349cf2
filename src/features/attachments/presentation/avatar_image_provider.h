#pragma once
// Draws stored avatar pictures for QML (`image://avatar/...`, see Kit.avatarSource and
// AuthenticatedAvatar.qml). The picture lives behind the server's attachment download, which
// needs the session's token, so every request goes through the attachments scope's rule: with
// no scope or no session it fails at once, otherwise the scope's downloader answers (from its
// byte cache at once, or with one download shared by every request for the same address in
// flight). The token therefore only ever goes where the downloader sends it.
//
// Threads: Qt asks for images on its reader thread; the response hands the fetch to the UI thread
// (where the downloader lives), decodes the bytes on the thread pool (scaled to cover the
// requested square and clipped to a circle) and finishes from there.
//
// A failure (no session, failed download, bytes that are not an image) finishes with no image
// and no error text, so the control quietly keeps its initials and nothing is logged; the
// control asks with QML's pixmap cache off, so a failed picture is asked for again when the
// control is placed anew.

#include <QPointer>
#include <QQuickAsyncImageProvider>

class QQmlEngine;

namespace quillora {

class AttachmentsScope;

class AvatarImageProvider : public QQuickAsyncImageProvider {
public:
    // `scope` may be none (nothing to fetch with: every picture fails).
    explicit AvatarImageProvider(AttachmentsScope *scope);
    ~AvatarImageProvider() override;

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

private:
    QObject *m_uiThread; // lives on the UI thread; runs the fetches there
    QPointer<AttachmentsScope> m_scope;
};

// Installs the provider on `engine` (replacing an earlier one).
void installAvatarImages(QQmlEngine &engine, AttachmentsScope *scope);

} // namespace quillora
