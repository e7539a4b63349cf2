/*
 * Reads, writes and builds the record that holds a message's body. fromJson checks the outer
 * members and leaves data uninterpreted; the typed readers test type and version first and only
 * then look inside data, so content of an unknown kind still loads and can show its fallback. The
 * builders work in the other direction and fill type, version, data and fallback together. They
 * write the same data keys that the readers look up, so a key renamed on one side has to be
 * renamed on the other.
 */
#include "features/messages/domain/message_content.h"

#include "core/util/trim_unicode.h"

namespace quillora {

namespace {

constexpr qsizetype kSnippetFallbackLines = 6;
// Counted in code points, while the title limit below counts UTF-16 units: an emoji stored as a
// surrogate pair costs 1 here and 2 there.
constexpr qsizetype kSnippetFallbackCodePoints = 500;
constexpr qsizetype kSnippetTitleLimit = 120;

bool isType(const MessageContent &content, const char *type)
{
    return content.type == QLatin1String(type);
}

// The first `limit` code points of `text`; `cut` tells whether anything was left out.
QString firstCodePoints(const QString &text, qsizetype limit, bool *cut)
{
    qsizetype units = 0;
    qsizetype points = 0;
    while (units < text.size() && points < limit) {
        // A surrogate pair is taken as one step, so the cut never splits it; a lone surrogate
        // counts as one point of one unit. With limit 2, "a", a two-unit emoji and "b" give units
        // 1, then 3, and cut is true because 3 < 4.
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size()
            && text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
        ++points;
    }
    *cut = units < text.size();
    return *cut ? text.left(units) : text;
}

} // namespace

std::optional<MessageCaption> MessageCaption::tryFrom(const Json &value)
{
    const auto text = lenientString(value, "text");
    if (!text || text->isEmpty())
        return std::nullopt;
    // Annotations of another JSON type are dropped and the caption keeps its text.
    std::optional<Json> annotations;
    if (const Json *object = lenientObject(value, "annotations"))
        annotations = *object;
    return MessageCaption{*text, std::move(annotations)};
}

MessageContent MessageContent::fromJson(const Json &json)
{
    const auto type = lenientString(json, "type");
    if (!type || type->isEmpty())
        throw FormatException("message content without a type");
    // data starts as an empty object, so input whose "data" is no object still keeps the rule that
    // data is one.
    MessageContent content;
    content.type = *type;
    // A null version reads as 1, which lets such content pass the exact version tests of
    // isPlainText and isSnippet.
    content.version = optionalInt(json, "version").value_or(1);
    if (const Json *data = lenientObject(json, "data"))
        content.data = *data;
    content.fallback = optionalString(json, "fallback").value_or(QString());
    return content;
}

Json MessageContent::toJson() const
{
    Json json = Json::object();
    json["type"] = toStd(type);
    json["version"] = version;
    json["data"] = data;
    json["fallback"] = toStd(fallback);
    return json;
}

// A later version of "text" is not plain text: its data may mean something else, so display() then
// shows the fallback.
bool MessageContent::isPlainText() const { return isType(*this, "text") && version == 1; }
bool MessageContent::isSnippet() const { return isType(*this, "snippet") && version == 1; }

// fromAttachment writes version 2 when there is a caption and 1 when there is none; both are read
// the same way.
bool MessageContent::isAttachment() const
{
    return (isType(*this, "image") || isType(*this, "video") || isType(*this, "file"))
        && (version == 1 || version == 2);
}

// These two kinds are recognised by type alone, whatever their version.
bool MessageContent::isSystem() const { return isType(*this, "system"); }
bool MessageContent::isTombstone() const { return isType(*this, "tombstone"); }

// Takes the text out of data for plain text and uses the fallback for other kinds, and also for
// plain text whose data has no text or an empty one.
QString MessageContent::display() const
{
    if (isPlainText()) {
        const auto text = lenientString(data, "text");
        if (text && !text->isEmpty())
            return *text;
    }
    return fallback;
}

std::optional<QString> MessageContent::groupId() const
{
    if (!isAttachment())
        return std::nullopt;
    // An empty id counts as no group, so attachments with a blank id are not grouped together
    // under it.
    const auto group = lenientString(data, "groupId");
    return group && !group->isEmpty() ? group : std::nullopt;
}

std::optional<Attachment> MessageContent::attachment() const
{
    return isAttachment() ? Attachment::tryFrom(data) : std::nullopt;
}

std::optional<MessageCaption> MessageContent::caption() const
{
    if (!isAttachment())
        return std::nullopt;
    const Json *caption = findMember(data, "caption");
    return caption ? MessageCaption::tryFrom(*caption) : std::nullopt;
}

std::optional<GifSnapshot> MessageContent::gif() const
{
    if (!isType(*this, "gif") || version != 1)
        return std::nullopt;
    return GifSnapshot::fromData(data);
}

std::optional<CodeSnippet> MessageContent::snippet() const
{
    return isSnippet() ? CodeSnippet::tryFrom(data) : std::nullopt;
}

// version keeps its default of 1, which isPlainText requires. The fallback repeats the text for
// readers that don't know the kind.
MessageContent MessageContent::text(const QString &text, const std::optional<Json> &annotations)
{
    MessageContent content;
    content.type = QStringLiteral("text");
    content.data["text"] = toStd(text);
    if (annotations)
        content.data["annotations"] = *annotations;
    content.fallback = text;
    return content;
}

// Picks the kind and the fallback word from the MIME type's prefix: "image/png" gives "image" and
// "Photo", "application/pdf" gives "file" and the file's own name.
MessageContent MessageContent::fromAttachment(const Attachment &attachment,
                                              const QString &caption,
                                              const std::optional<Json> &captionAnnotations,
                                              const std::optional<QString> &groupId)
{
    // Trimming comes before the test, so a caption of blanks counts as none: version 1, no
    // "caption" member, and its annotations are left out.
    const QString captionText = trimUnicode(caption);
    const bool captioned = !captionText.isEmpty();

    MessageContent content;
    QString word;
    if (attachment.mimeType.startsWith(QLatin1String("image/"))) {
        content.type = QStringLiteral("image");
        word = QStringLiteral("Photo");
    } else if (attachment.mimeType.startsWith(QLatin1String("video/"))) {
        content.type = QStringLiteral("video");
        word = QStringLiteral("Video");
    } else {
        content.type = QStringLiteral("file");
        word = attachment.fileName;
    }
    content.version = captioned ? 2 : 1;

    Json &data = content.data;
    data["attachmentId"] = toStd(attachment.id);
    data["fileName"] = toStd(attachment.fileName);
    data["mimeType"] = toStd(attachment.mimeType);
    data["byteSize"] = attachment.byteSize;
    data["url"] = toStd(attachment.downloadUrl);
    // Optional members are left out when none, not written as null.
    if (attachment.previewUrl)
        data["previewUrl"] = toStd(*attachment.previewUrl);
    data["previewStatus"] = std::string(enumName(attachment.previewStatus));
    data["scanStatus"] = std::string(enumName(attachment.scanStatus));
    if (attachment.width)
        data["width"] = *attachment.width;
    if (attachment.height)
        data["height"] = *attachment.height;
    if (attachment.durationMs)
        data["durationMs"] = *attachment.durationMs;
    if (attachment.localLocator)
        data["localLocator"] = toStd(*attachment.localLocator);
    if (groupId)
        data["groupId"] = toStd(*groupId);
    if (captioned) {
        Json captionJson = Json::object();
        captionJson["text"] = toStd(captionText);
        // Stored as given beside the trimmed text, so the offsets in them must count from the
        // trimmed caption.
        if (captionAnnotations)
            captionJson["annotations"] = *captionAnnotations;
        data["caption"] = std::move(captionJson);
    }
    // A photo captioned "Sunset" gives "Photo · Sunset"; without a caption it is just "Photo".
    content.fallback = captioned ? word + QStringLiteral(" · ") + captionText : word;
    return content;
}

MessageContent MessageContent::gifSelection(const QString &assetId, const QString &fallback,
                                            const QString &provider)
{
    MessageContent content;
    content.type = QStringLiteral("gif");
    content.data["provider"] = toStd(provider);
    content.data["assetId"] = toStd(assetId);
    content.fallback = fallback;
    return content;
}

// Title and language are normalised, but the source is stored exactly as given, since its
// indentation and line breaks are part of the code. The fallback uses the trimmed title, so it
// matches the one in data.
MessageContent MessageContent::fromSnippet(const CodeSnippet &snippet)
{
    const QString title = trimUnicode(snippet.title);
    MessageContent content;
    content.type = QStringLiteral("snippet");
    content.data["title"] = toStd(title);
    content.data["language"] = toStd(trimUnicode(snippet.language).toLower());
    content.data["source"] = toStd(snippet.source);
    content.fallback = snippetFallback(title, snippet.source);
    return content;
}

QString MessageContent::snippetFallback(const QString &title, const QString &source)
{
    // Lines end at "\r\n", "\r" or "\n"; the text after the last break is a line too.
    QString joined;
    qsizetype lines = 0;
    qsizetype lineStart = 0;
    bool moreLines = false;
    // Runs one step past the last character, so that the end of the source closes the last line
    // like a break does. For "a\r\nb" the "\r" closes "a" and skips the "\n", then the end at i =
    // 4 closes "b".
    for (qsizetype i = 0; i <= source.size(); ++i) {
        const bool end = i == source.size();
        const QChar c = end ? QChar() : source.at(i);
        if (!end && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        // Tested when a seventh line closes, before it is added. Six lines followed by a final
        // newline therefore count as having more, because the empty line after that newline is the
        // seventh.
        if (lines == kSnippetFallbackLines) {
            moreLines = true;
            break;
        }
        if (lines > 0)
            joined += QLatin1Char('\n');
        joined += QStringView(source).mid(lineStart, i - lineStart);
        ++lines;
        if (!end && c == QLatin1Char('\r') && i + 1 < source.size()
            && source.at(i + 1) == QLatin1Char('\n'))
            ++i;
        lineStart = i + 1;
    }
    bool cut = false;
    // The line breaks in joined count towards the 500 code points; the title, added afterwards,
    // does not.
    const QString shown = firstCodePoints(joined, kSnippetFallbackCodePoints, &cut);
    QString fallback = title + QLatin1Char('\n') + shown;
    if (moreLines || cut)
        fallback += QChar(0x2026);
    return fallback;
}

// Trims as fromSnippet does, so the length tested is that of the title it would store: 120 units
// fit, 121 do not.
bool MessageContent::snippetTitleFits(const QString &title)
{
    return trimUnicode(title).size() <= kSnippetTitleLimit;
}

} // namespace quillora
