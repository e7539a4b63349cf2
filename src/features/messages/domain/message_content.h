#pragma once
// The body of a message: a kind ("type"), its version, its data and a fallback text that any
// reader can show when it does not understand the kind.

#include "core/json/json.h"
#include "features/attachments/domain/attachment.h"
#include "features/messages/domain/code_snippet.h"
#include "features/messages/domain/gif_snapshot.h"

#include <QString>

#include <optional>

namespace quillora {

// The caption of attachment content.
struct MessageCaption {
    QString text; // non-empty
    std::optional<Json> annotations;

    // None unless an object with a non-empty string "text"; "annotations" only when an object.
    static std::optional<MessageCaption> tryFrom(const Json &value);

    bool operator==(const MessageCaption &) const = default;
};

struct MessageContent {
    QString type; // non-empty
    qint64 version = 1;
    Json data = Json::object(); // always an object
    QString fallback;

    // {"type" (required non-empty string, else "message content without a type"),
    //  "version" (integer or null), "data" (object, else empty), "fallback" (string or null)}.
    static MessageContent fromJson(const Json &json);
    // {"type", "version", "data", "fallback"} in that order.
    Json toJson() const;

    bool isPlainText() const; // "text", version 1
    bool isSnippet() const;   // "snippet", version 1
    bool isAttachment() const; // "image", "video" or "file", version 1 or 2
    bool isSystem() const;
    bool isTombstone() const;

    // The text previews, quotes, copies and reply snapshots use.
    QString display() const;
    std::optional<QString> groupId() const;
    // The attachment of attachment content, read from its data (Attachment::tryFrom).
    std::optional<Attachment> attachment() const;
    std::optional<MessageCaption> caption() const;
    std::optional<GifSnapshot> gif() const;
    // The snippet of snippet content, when its data holds one.
    std::optional<CodeSnippet> snippet() const;

    // --- builders of local content
    static MessageContent text(const QString &text, const std::optional<Json> &annotations = {});
    static MessageContent fromAttachment(const Attachment &attachment,
                                         const QString &caption = {},
                                         const std::optional<Json> &captionAnnotations = {},
                                         const std::optional<QString> &groupId = {});
    static MessageContent gifSelection(const QString &assetId, const QString &fallback,
                                       const QString &provider);
    static MessageContent fromSnippet(const CodeSnippet &snippet);

    // The title, a newline, the first 6 lines of the source cut to 500 code points, and "…"
    // when anything was left out.
    static QString snippetFallback(const QString &title, const QString &source);
    // At most 120 UTF-16 code units after trimming.
    static bool snippetTitleFits(const QString &title);

    bool operator==(const MessageContent &) const = default;
};

} // namespace quillora
