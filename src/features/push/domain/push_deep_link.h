#pragma once
// Where a chat or message link leads: quillora://chats/<chatId> and
// quillora://chats/<chatId>/messages/<messageId>. The scheme and the host compare without
// regard to case; the path's segments are percent-decoded and empty ones dropped; each id must
// be a UUID in the hyphenated 8-4-4-4-12 form of hexadecimal digits (any version, any case) and
// is kept exactly as written. Query and fragment are not looked at. Anything else is no link.
// Only notification data names a workspace, never the link text.

#include <QString>
#include <QUrl>

#include <optional>

namespace quillora {

struct PushDeepLink {
    QString chatId;
    std::optional<QString> messageId;
    std::optional<QString> workspaceId;

    // None for an absent or empty text, a text that is not a URI, or a URI that is no link.
    static std::optional<PushDeepLink> parse(const std::optional<QString> &text);
    static std::optional<PushDeepLink> fromUri(const QUrl &uri);

    // Whether `text` is an identifier of a link: a UUID in the 8-4-4-4-12 form.
    static bool isIdentifier(const QString &text);

    // "PushDeepLink(chat: <chat id>, message: <message id or ->)"; the workspace is left out.
    QString toString() const;

    // Equal only when the chat, the message and the workspace are (two absent values are).
    friend bool operator==(const PushDeepLink &, const PushDeepLink &) = default;
};

} // namespace quillora
