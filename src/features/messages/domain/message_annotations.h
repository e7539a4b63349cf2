#pragma once
// The annotations object beside text (and attachment captions): mentions, the server's link
// preview and the sender's wish for no preview. Readers ignore an object whose "version" is not
// the integer 1. Offsets are UTF-16 code units (QString indices), the end exclusive.

#include "core/json/json.h"
#include "features/messages/domain/link_preview.h"
#include "features/messages/domain/mention_span.h"
#include "features/messages/domain/message_content.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillora {

// {"version": 1, "mentions": [{"userId", "start", "end"}, ...]}, or none for no spans: what
// send and edit requests carry.
std::optional<Json> mentionAnnotationsPayload(const QList<MentionSpan> &spans);
// The same with each mention's "displayName": the content of an own local copy.
std::optional<Json> mentionAnnotationsLocal(const QList<MentionSpan> &spans);

// Unchanged when `suppressed` is false; else a new object with the given entries, then
// "version": 1 and "suppressLinkPreview": true.
std::optional<Json> withLinkPreviewSuppressed(const std::optional<Json> &annotations,
                                              bool suppressed);
// `annotations` is an object whose "suppressLinkPreview" is the JSON value true.
bool linkPreviewSuppressedIn(const Json *annotations);

// The mentions of plain-text content; empty for any other content.
QList<MentionSpan> mentionsOf(const MessageContent &content);
// All or nothing: the spans must ascend without overlapping and lie inside the text; the first
// entry that does not qualify empties the whole result.
QList<MentionSpan> mentionsIn(const Json *text, const Json *annotations);
QList<MentionSpan> mentionsIn(const QString &text, const Json *annotations);

// The link preview of plain-text content; none for any other content.
std::optional<LinkPreview> linkPreviewOf(const MessageContent &content);
// The annotation's preview when its span is exactly a link that findLinks finds in the text
// and its URL is an http or https address with a host.
std::optional<LinkPreview> linkPreviewIn(const Json *text, const Json *annotations);
std::optional<LinkPreview> linkPreviewIn(const QString &text, const Json *annotations);

} // namespace quillora
