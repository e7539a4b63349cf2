/*
 * Writes and reads the annotations object that accompanies a message's text: mentions, a link
 * preview and the flag that suppresses it. Reading narrows step by step: the MessageContent
 * overloads let only plain text through, the Json overloads need a string, and the QString
 * overloads check the spans against the text. Offsets are UTF-16 units of that very text, so
 * changing the text without its annotations makes them fail the checks or point at the wrong
 * words. Annotations that fail a check give an empty result, not an error.
 */
#include "features/messages/domain/message_annotations.h"

#include "features/messages/domain/link_finder.h"

namespace quillora {

namespace {

// The annotations object when it is one of version 1.
const Json *versionOne(const Json *annotations)
{
    if (!annotations || !annotations->is_object())
        return nullptr;
    const auto version = lenientInt(*annotations, "version");
    // A missing version is none, which does not equal 1, so it gives null too.
    return version == 1 ? annotations : nullptr;
}

std::optional<Json> mentionAnnotations(const QList<MentionSpan> &spans, bool withNames)
{
    // No mentions means no annotations object, not one with an empty array.
    if (spans.isEmpty())
        return std::nullopt;
    Json mentions = Json::array();
    for (const MentionSpan &span : spans) {
        Json mention = Json::object();
        mention["userId"] = toStd(span.userId);
        mention["start"] = static_cast<qint64>(span.start);
        mention["end"] = static_cast<qint64>(span.end);
        // When the name is left out, mentionsIn later takes it from the text under the span.
        if (withNames)
            mention["displayName"] = toStd(span.displayName);
        mentions.push_back(std::move(mention));
    }
    Json annotations = Json::object();
    annotations["version"] = 1;
    annotations["mentions"] = std::move(mentions);
    return annotations;
}

const Json *textMember(const MessageContent &content)
{
    return findMember(content.data, "text");
}

} // namespace

std::optional<Json> mentionAnnotationsPayload(const QList<MentionSpan> &spans)
{
    return mentionAnnotations(spans, false);
}

std::optional<Json> mentionAnnotationsLocal(const QList<MentionSpan> &spans)
{
    return mentionAnnotations(spans, true);
}

std::optional<Json> withLinkPreviewSuppressed(const std::optional<Json> &annotations,
                                              bool suppressed)
{
    // Passing false does not clear a flag that is already set; the annotations go back unchanged.
    if (!suppressed)
        return annotations;
    // Starts from the existing object so that its mentions survive; anything that is not an object
    // is replaced by a new one.
    Json result = annotations && annotations->is_object() ? *annotations : Json::object();
    // A new object needs the version, since versionOne() refuses annotations without it.
    result["version"] = 1;
    result["suppressLinkPreview"] = true;
    return result;
}

bool linkPreviewSuppressedIn(const Json *annotations)
{
    // A missing flag is none and so differs from true. Unlike mentions and previews, the flag is
    // honoured whatever the version.
    return annotations && lenientBool(*annotations, "suppressLinkPreview") == true;
}

QList<MentionSpan> mentionsOf(const MessageContent &content)
{
    if (!content.isPlainText())
        return {};
    return mentionsIn(textMember(content), findMember(content.data, "annotations"));
}

QList<MentionSpan> mentionsIn(const Json *text, const Json *annotations)
{
    if (!text || !text->is_string())
        return {};
    return mentionsIn(toQString(text->get_ref<const std::string &>()), annotations);
}

QList<MentionSpan> mentionsIn(const QString &text, const Json *annotations)
{
    const Json *object = versionOne(annotations);
    const Json *entries = object ? lenientArray(*object, "mentions") : nullptr;
    if (!entries)
        return {};
    QList<MentionSpan> spans;
    qint64 previousEnd = 0;
    for (const Json &entry : *entries) {
        const auto userId = lenientString(entry, "userId");
        const auto start = lenientInt(entry, "start");
        const auto end = lenientInt(entry, "end");
        // Spans must be in text order without overlap: 0..5 and 5..9 may touch, 0..5 and 4..9
        // fail. As previousEnd begins at 0, negative starts fail too. One bad entry discards the
        // whole list, including the spans already collected.
        if (!userId || userId->isEmpty() || !start || !end || *start < previousEnd
            || *end <= *start || *end > text.size())
            return {};
        QString name = lenientString(entry, "displayName").value_or(QString());
        if (name.isEmpty()) {
            // The span without its leading "@", or the whole span when it is one unit long.
            const qsizetype length = *end - *start;
            // For "@Anna" at 0..5 the length is 5, so the four units from 1 on give "Anna".
            name = length > 1 ? text.mid(*start + 1, length - 1) : text.mid(*start, length);
        }
        spans.append(MentionSpan{*userId, *start, *end, name});
        previousEnd = *end;
    }
    return spans;
}

std::optional<LinkPreview> linkPreviewOf(const MessageContent &content)
{
    if (!content.isPlainText())
        return std::nullopt;
    return linkPreviewIn(textMember(content), findMember(content.data, "annotations"));
}

std::optional<LinkPreview> linkPreviewIn(const Json *text, const Json *annotations)
{
    if (!text || !text->is_string())
        return std::nullopt;
    return linkPreviewIn(toQString(text->get_ref<const std::string &>()), annotations);
}

std::optional<LinkPreview> linkPreviewIn(const QString &text, const Json *annotations)
{
    const Json *object = versionOne(annotations);
    const Json *preview = object ? lenientObject(*object, "linkPreview") : nullptr;
    if (!preview)
        return std::nullopt;
    const auto url = lenientString(*preview, "url");
    const auto start = lenientInt(*preview, "start");
    const auto end = lenientInt(*preview, "end");
    // These tests come before findLinks, which has to scan the whole text.
    if (!url || url->isEmpty() || !start || !end)
        return std::nullopt;
    bool spanIsLink = false;
    for (const LinkSpan &link : findLinks(text)) {
        if (link.start == *start && link.end == *end) {
            spanIsLink = true;
            break;
        }
    }
    if (!spanIsLink)
        return std::nullopt;
    const auto address = parseWebAddress(*url);
    if (!address)
        return std::nullopt;
    LinkPreview result;
    result.url = *address;
    result.start = *start;
    result.end = *end;
    result.siteName = lenientString(*preview, "siteName").value_or(QString());
    result.title = lenientString(*preview, "title").value_or(QString());
    result.description = lenientString(*preview, "description").value_or(QString());
    // An unusable image leaves this field empty and the preview is still returned.
    if (const Json *image = findMember(*preview, "image"))
        result.image = LinkPreviewImage::fromData(*image);
    return result;
}

} // namespace quillora
