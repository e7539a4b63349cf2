#pragma once
// The payload of a message operation in the durable outbox: the JSON text from which the
// transport makes the create or forward request again after any restart, the timeline rebuilds
// its pending copy, and the outbox takes the operation's fingerprint. One record for five
// commands; it also reads the rows carried over from the legacy outbox, which name three keys
// differently ("forwardOf", "forwardMode", "replyTo").
//
// Written as compact JSON with the members in a fixed order (optional members left out when
// none), so that two sends with the same command and fields have the same text and the same
// fingerprint:
//   create      {"command":"message.create","text",["annotations"],["replyToMessageId"]}
//   attachment  {"command":"message.create","attachmentId","contentType",["caption"],
//                ["captionAnnotations"],["groupId"],["replyToMessageId"]}
//   forward     {"command":"message.forward","sourceMessageId","mode"}
//   snippet     {"command":"message.create","snippet":{"title","language","source"},
//                ["replyToMessageId"]}
//   gif         {"command":"message.create","gif":{"provider","assetId","fallback"},
//                ["replyToMessageId"]}

#include "core/json/json.h"
#include "core/util/enum_names.h"
#include "features/messages/domain/code_snippet.h"
#include "features/messages/domain/forward_mode.h"

#include <QString>

#include <optional>

namespace quillora {

enum class MessageOutboxCommand {
    Create, // plain text
    Attachment,
    Forward,
    Snippet,
    Gif,
};
QUILLORA_ENUM_NAMES(MessageOutboxCommand, {MessageOutboxCommand::Create, "create"},
                    {MessageOutboxCommand::Attachment, "attachment"},
                    {MessageOutboxCommand::Forward, "forward"},
                    {MessageOutboxCommand::Snippet, "snippet"},
                    {MessageOutboxCommand::Gif, "gif"});

struct MessageOutboxPayload {
    MessageOutboxCommand command = MessageOutboxCommand::Create;
    // Each command uses some of the fields; the others are none.
    std::optional<QString> text;                 // create
    std::optional<Json> annotations;             // create: the annotations object
    std::optional<QString> replyToMessageId;     // every command but forward
    std::optional<CodeSnippet> snippet;          // snippet
    std::optional<QString> sourceMessageId;      // forward
    std::optional<ForwardMode> mode;             // forward
    std::optional<QString> attachmentId;         // attachment
    std::optional<QString> contentType;          // attachment: "image", "video" or "file"
    std::optional<QString> caption;              // attachment
    std::optional<Json> captionAnnotations;      // attachment
    std::optional<QString> groupId;              // attachment: the album
    std::optional<QString> provider;             // gif, not empty
    std::optional<QString> assetId;              // gif, not empty
    std::optional<QString> fallback;             // gif: its spoken name

    static MessageOutboxPayload ofText(QString text, std::optional<Json> annotations = {},
                                       std::optional<QString> replyToMessageId = {});
    static MessageOutboxPayload ofAttachment(QString attachmentId, QString contentType,
                                             std::optional<QString> caption = {},
                                             std::optional<Json> captionAnnotations = {},
                                             std::optional<QString> groupId = {},
                                             std::optional<QString> replyToMessageId = {});
    static MessageOutboxPayload ofForward(QString sourceMessageId, ForwardMode mode);
    // ArgumentError for a snippet whose title, language or source is empty.
    static MessageOutboxPayload ofSnippet(CodeSnippet snippet,
                                          std::optional<QString> replyToMessageId = {});
    // ArgumentError for an empty provider or asset id.
    static MessageOutboxPayload ofGif(QString provider, QString assetId, QString fallback,
                                      std::optional<QString> replyToMessageId = {});

    // The JSON object in the order above.
    Json toJson() const;
    // Its compact text: no blanks, non-ASCII characters as themselves.
    QString encode() const;
    // The lower-case hexadecimal SHA-256 of the UTF-8 bytes of `encode()`.
    QString fingerprint() const;

    // Reads a stored payload; `legacy` for operations that carry a legacy identity. Throws
    // FormatException ("message outbox payload is not an object", "invalid forward outbox
    // payload", "invalid attachment message payload", "invalid gif outbox payload", "invalid
    // snippet outbox payload", "invalid text outbox payload", or the parser's complaint for text
    // that is no JSON), and TypeError where a member that must be a string or null holds
    // another JSON type.
    static MessageOutboxPayload decode(const QString &text, bool legacy = false);

    bool operator==(const MessageOutboxPayload &) const = default;
};

} // namespace quillora
