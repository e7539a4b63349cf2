/*
 * Turns a message into the body to draw and the values that body reads. The registry asks its
 * renderers in order. Each one checks whether the content is its own kind and either fills a
 * presentation or returns nullopt, which hands the message to the next. Data that claims a kind
 * but can't be read may take the same way out and end as the fallback's display text. Renderers
 * keep no state between calls, so the result depends on the context, on the progress callback it
 * carries and, for folded text, on the set of expanded ids.
 */
#include "features/conversation/presentation/bubble/message_content_renderers.h"

#include "core/net/remote_image_address.h"
#include "features/attachments/domain/attachment.h"
#include "features/conversation/presentation/bubble/collapsed_text.h"
#include "features/conversation/presentation/bubble/message_text_spans.h"
#include "features/gazebos/presentation/gazebo_invitation_card_state.h"
#include "features/messages/domain/emoji_only.h"
#include "features/messages/domain/message.h"
#include "features/messages/domain/message_annotations.h"
#include "ui/theme/media_metrics.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillora {

namespace {

// Crosses from one JSON library to Qt's by way of serialised text. Text that doesn't parse to an
// object comes out as an empty map.
QVariantMap jsonObjectToMap(const Json &object)
{
    const QByteArray text = QByteArray::fromStdString(object.dump());
    return QJsonDocument::fromJson(text).object().toVariantMap();
}

// The spans travel inside a QVariant as a MessageTextSpans, and the text renderer takes them out
// again by that same type to build a link card.
QVariant spansValue(const QString &text, const QList<MentionSpan> &mentions)
{
    return QVariant::fromValue(MessageTextSpans::build(text, mentions));
}

// Keeps a missing dimension missing instead of turning it into 0, so the sizing rule can tell the
// two apart.
std::optional<int> optionalInt(const std::optional<qint64> &value)
{
    if (!value)
        return std::nullopt;
    return int(*value);
}

// The emoji size by count: 68, 48, 40, 34, then 30 px.
int largeEmojiSize(int count)
{
    switch (count) {
    case 1:
        return 68;
    case 2:
        return 48;
    case 3:
        return 40;
    case 4:
        return 34;
    default:
        return 30;
    }
}

// Builds the card's map from the preview and from the spans of the text it belongs to. Both must
// come from the same message text, because the anchor is found by comparing positions.
QVariantMap linkCardValues(const LinkPreview &preview, const MessageTextSpans &spans)
{
    QVariantMap card;
    card[QStringLiteral("source")] = preview.sourceLabel();
    card[QStringLiteral("title")] = preview.title;
    card[QStringLiteral("description")] = preview.description;
    // Empty parts are dropped so that the label has no stray separators: source "Site", title
    // "News" and no description give "Site. News".
    QStringList parts;
    for (const QString &part : {preview.sourceLabel(), preview.title, preview.description})
        if (!part.isEmpty())
            parts << part;
    card[QStringLiteral("label")] = parts.join(QStringLiteral(". "));
    if (preview.image) {
        card[QStringLiteral("imageSource")] = remoteImageSource(preview.image->url);
        card[QStringLiteral("imageWidth")] = double(preview.image->width);
        card[QStringLiteral("imageHeight")] = double(preview.image->height);
    } else {
        // The key is present even without an image, as an empty string, while the width and height
        // keys are then left out.
        card[QStringLiteral("imageSource")] = QString();
    }
    // The card opens the link of the text whose span is the preview's, through its run.
    int run = -1;
    // Both ends must match, so a link that merely overlaps the preview's range isn't taken. The
    // first match wins: a match at index 2 gives the anchor "run:2", and no match gives an empty
    // anchor.
    for (qsizetype i = 0; i < spans.runs().size(); ++i) {
        const MessageTextRun &r = spans.runs()[i];
        if (r.kind == MessageTextRun::Kind::link && r.start == preview.start
            && r.end == preview.end) {
            run = int(i);
            break;
        }
    }
    card[QStringLiteral("anchor")] = run >= 0 ? QStringLiteral("run:%1").arg(run) : QString();
    return card;
}

// Shared by the fallback, which passes no mentions, and by the text renderer, which may add a link
// card to the result.
MessageContentPresentation textWithMeta(const QString &text, const QList<MentionSpan> &mentions)
{
    MessageContentPresentation p;
    p.body = MessageBodyKind::text;
    p.values[QStringLiteral("text")] = text;
    p.values[QStringLiteral("spans")] = spansValue(text, mentions);
    p.chrome = MessageBubbleChrome::inset;
    p.placement = MessageMetadataPlacement::embedded;
    return p;
}

} // namespace

MessageContentPresentation
FallbackMessageContentRenderer::render(const MessageContentRenderContext &context) const
{
    return textWithMeta(context.message.content.display(), {});
}

std::optional<MessageContentPresentation>
TombstoneMessageContentRenderer::render(const MessageContentRenderContext &context) const
{
    // Either sign is enough: a deletion time on the message or tombstone content. This renderer
    // stands first in the default list, so a message with a deletion time that still carries an
    // attachment or text shows the placeholder instead.
    if (!context.message.deletedAt && !context.message.content.isTombstone())
        return std::nullopt;
    MessageContentPresentation p;
    p.body = MessageBodyKind::deletedPlaceholder;
    p.values[QStringLiteral("text")] = QStringLiteral("Сообщение удалено");
    p.chrome = MessageBubbleChrome::inset;
    p.placement = MessageMetadataPlacement::embedded;
    return p;
}

std::optional<MessageContentPresentation>
AttachmentMessageContentRenderer::render(const MessageContentRenderContext &context) const
{
    const MessageContent &content = context.message.content;
    if (!content.isAttachment())
        return std::nullopt;
    std::optional<Attachment> attachment;
    // Parsing may throw as well as return nothing. Both end in nullopt, so a malformed attachment
    // is offered to the later renderers instead of breaking the row.
    try {
        attachment = Attachment::tryFrom(content.data);
    } catch (const std::exception &) {
        return std::nullopt; // a member of the wrong type: unreadable data
    }
    if (!attachment)
        return std::nullopt;
    // The MIME prefix alone separates media from files, and the comparison is case-sensitive.
    // Anything else, such as "audio/ogg", takes the inset file layout below.
    const bool media = attachment->mimeType.startsWith(QLatin1String("image/"))
        || attachment->mimeType.startsWith(QLatin1String("video/"));
    const std::optional<MessageCaption> caption = content.caption();

    MessageContentPresentation p;
    p.body = MessageBodyKind::attachment;
    // The attachment in the uploads' own shape, which the attachment body reads.
    p.values[QStringLiteral("attachment")] = jsonObjectToMap(attachment->toJson());
    // The annotations are passed as a pointer into the local caption, or as null when it has none.
    // The pointer needs to live only for the mentionsIn call.
    if (caption) {
        p.hasSecondary = true;
        p.values[QStringLiteral("captionText")] = caption->text;
        p.values[QStringLiteral("captionSpans")] = spansValue(
            caption->text,
            mentionsIn(caption->text, caption->annotations ? &*caption->annotations : nullptr));
    }
    p.isMedia = media;
    if (media) {
        const double aspect =
            attachment->mimeType.startsWith(QLatin1String("video/")) ? 16.0 / 9.0 : 1.5;
        // Width and height may each be missing here. The limits follow the window's width, so the
        // same attachment can get another size once the window changes.
        const QSizeF size = messageMediaSize(optionalInt(attachment->width),
                                             optionalInt(attachment->height), aspect,
                                             messageMediaMaxWidthOn(context.windowWidth),
                                             messageMediaMaxHeightOn(context.windowWidth));
        p.mediaWidth = size.width();
        p.values[QStringLiteral("mediaHeight")] = size.height();
        p.chrome = MessageBubbleChrome::edgeToEdge;
        // A caption puts text under the media, so the metadata moves below it. Without one the
        // metadata lies over the media, which is also what lets the bubble style treat the row as
        // media only.
        p.placement = caption ? MessageMetadataPlacement::belowCaption
                              : MessageMetadataPlacement::overlay;
    } else {
        p.chrome = MessageBubbleChrome::inset;
        p.placement = MessageMetadataPlacement::trailingRow;
    }
    return p;
}

std::optional<MessageContentPresentation>
GifMessageContentRenderer::render(const MessageContentRenderContext &context) const
{
    std::optional<GifSnapshot> gif;
    // gif() is asked directly, with no check of the kind before it. An empty answer and a thrown
    // error both pass the message on.
    try {
        gif = context.message.content.gif();
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!gif)
        return std::nullopt;
    // Both limits are fixed at 262.5, unlike an attachment's, which depend on the window. The
    // resulting width is used twice: as a value for the body and as mediaWidth for the bubble.
    const QSizeF size =
        messageMediaSize(int(gif->width), int(gif->height), 1.5, 262.5, 262.5);
    MessageContentPresentation p;
    p.body = MessageBodyKind::gif;
    p.values[QStringLiteral("source")] = remoteImageSource(gif->mediaUrl);
    p.values[QStringLiteral("assetId")] = gif->assetId;
    p.values[QStringLiteral("width")] = size.width();
    p.values[QStringLiteral("height")] = size.height();
    p.values[QStringLiteral("description")] = gif->describe(context.message.content.fallback);
    p.values[QStringLiteral("credit")] = gif->label;
    p.chrome = MessageBubbleChrome::edgeToEdge;
    p.placement = MessageMetadataPlacement::overlay;
    p.mediaWidth = size.width();
    p.isMedia = true;
    return p;
}

std::optional<MessageContentPresentation>
SnippetMessageContentRenderer::render(const MessageContentRenderContext &context) const
{
    // The cheap kind check comes first. Past it, the snippet can still be absent or throw, and
    // then the message goes on to the next renderer.
    if (!context.message.content.isSnippet())
        return std::nullopt;
    std::optional<CodeSnippet> snippet;
    try {
        snippet = context.message.content.snippet();
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!snippet)
        return std::nullopt;
    MessageContentPresentation p;
    p.body = MessageBodyKind::snippet;
    p.values[QStringLiteral("title")] = snippet->title;
    p.values[QStringLiteral("language")] = snippet->language;
    p.values[QStringLiteral("source")] = snippet->source;
    p.chrome = MessageBubbleChrome::inset;
    p.placement = MessageMetadataPlacement::trailingRow;
    return p;
}

std::optional<MessageContentPresentation>
GazeboInvitationContentRenderer::render(const MessageContentRenderContext &context) const
{
    const MessageContent &content = context.message.content;
    const std::optional<GazeboInvitationMessage> invitation =
        GazeboInvitationMessage::tryParse(content.data, content.type, content.version);
    if (!invitation)
        return std::nullopt;
    // The inputs start from the message and the context alone. The progress callback, when set,
    // receives them and returns the set that is used, so it can change any of them before the
    // card's state is worked out.
    GazeboInvitationCardInputs inputs{*invitation, context.now, context.message.senderId,
                                      context.senderName, context.ownUserId};
    if (context.invitationProgress)
        inputs = context.invitationProgress(std::move(inputs));
    const GazeboInvitationCardState card = gazeboInvitationCardState(inputs);
    MessageContentPresentation p;
    p.body = MessageBodyKind::gazeboInvitation;
    p.values[QStringLiteral("gazeboTitle")] = card.gazeboTitle;
    p.values[QStringLiteral("statusLine")] = card.statusLine;
    p.values[QStringLiteral("isError")] = card.isError;
    // Without the invitation controller the button shows (as the card's rule says) but has
    // no action.
    p.values[QStringLiteral("showAction")] = card.showAction;
    p.values[QStringLiteral("busy")] = card.busy;
    p.values[QStringLiteral("hasAction")] = card.actionEnabled;
    p.values[QStringLiteral("actionLabel")] = card.actionLabel;
    p.values[QStringLiteral("busyLabel")] = card.busyLabel;
    p.values[QStringLiteral("cardKey")] = card.cardKey;
    p.values[QStringLiteral("actionKey")] = card.actionKey;
    p.chrome = MessageBubbleChrome::ownedSurface;
    p.placement = MessageMetadataPlacement::overlay;
    p.metaColor = QStringLiteral("textSecondary");
    p.deliverySlotWidth = 14;
    return p;
}

std::optional<MessageContentPresentation>
TextMessageContentRenderer::render(const MessageContentRenderContext &context) const
{
    const MessageContent &content = context.message.content;
    if (!content.isPlainText())
        return std::nullopt;
    const QString text = content.display();
    // Must come before the span building, since an emoji-only message takes a different body and
    // chrome. Two emoji give count 2 and size 48. The text value stays as written, while the glyph
    // loses its outer whitespace.
    if (const std::optional<int> count = emojiOnlyCount(text)) {
        MessageContentPresentation p;
        p.body = MessageBodyKind::largeEmoji;
        p.values[QStringLiteral("text")] = text;
        p.values[QStringLiteral("glyph")] = text.trimmed();
        p.values[QStringLiteral("count")] = *count;
        p.values[QStringLiteral("size")] = largeEmojiSize(*count);
        p.chrome = MessageBubbleChrome::bare;
        p.placement = MessageMetadataPlacement::embedded;
        return p;
    }
    const QList<MentionSpan> mentions = mentionsOf(content);
    MessageContentPresentation p = textWithMeta(text, mentions);
    // The spans are read back from the presentation instead of being built again, so the run index
    // in the card's anchor refers to the very runs the body draws.
    if (const std::optional<LinkPreview> preview = linkPreviewOf(content))
        p.values[QStringLiteral("linkCard")] = linkCardValues(
            *preview, p.values.value(QStringLiteral("spans")).value<MessageTextSpans>());
    return p;
}

// Has to be asked before the text renderer, which accepts every plain text and would leave nothing
// to fold. That is why it goes in through prepending.
std::optional<MessageContentPresentation>
CollapsedTextContentRenderer::render(const MessageContentRenderContext &context) const
{
    const MessageContent &content = context.message.content;
    if (!content.isPlainText())
        return std::nullopt;
    const QString text = content.display();
    // Emoji-only text and text that can't outgrow the fold at this text scale are declined here
    // and reach the text renderer further down the list.
    if (emojiOnlyCount(text) || !mayOutgrowFold(text, context.textScale))
        return std::nullopt;
    MessageContentPresentation p;
    p.body = MessageBodyKind::collapsedText;
    p.values[QStringLiteral("text")] = text;
    p.values[QStringLiteral("spans")] = spansValue(text, mentionsOf(content));
    // An unfolded message keeps this body and only changes this flag, which is looked up by
    // message id.
    p.values[QStringLiteral("expanded")] = m_expanded.contains(context.message.id);
    p.chrome = MessageBubbleChrome::inset;
    p.placement = MessageMetadataPlacement::embedded;
    return p;
}

const MessageContentRendererRegistry &MessageContentRendererRegistry::defaults()
{
    // Built once, on the first call, and shared from then on, so callers hold a reference that
    // stays valid while the program runs. The order matters where more than one renderer would
    // accept a message.
    static const MessageContentRendererRegistry registry(
        {std::make_shared<TombstoneMessageContentRenderer>(),
         std::make_shared<AttachmentMessageContentRenderer>(),
         std::make_shared<GifMessageContentRenderer>(),
         std::make_shared<SnippetMessageContentRenderer>(),
         std::make_shared<GazeboInvitationContentRenderer>(),
         std::make_shared<TextMessageContentRenderer>()});
    return registry;
}

MessageContentRendererRegistry MessageContentRendererRegistry::prepending(Renderers front) const
{
    Renderers list = std::move(front);
    // Only the shared pointers are copied, so both registries use the same renderer objects. With
    // front {A} and a list {B, C} the new order is A, B, C.
    list.insert(list.end(), m_renderers.begin(), m_renderers.end());
    return MessageContentRendererRegistry(std::move(list));
}

MessageContentPresentation
MessageContentRendererRegistry::render(const MessageContentRenderContext &context) const
{
    // Stops at the first answer, so later renderers do no work. The move spares a copy of the
    // presentation and its value map.
    for (const auto &renderer : m_renderers)
        if (std::optional<MessageContentPresentation> answer = renderer->render(context))
            return std::move(*answer);
    return m_fallback.render(context);
}

QString MessageContentRendererRegistry::answeringName(const MessageContentRenderContext &context) const
{
    // Runs the real render calls and discards their results, so the name agrees with what render
    // would pick. It costs as much as rendering and can also call the invitation's progress
    // callback.
    for (const auto &renderer : m_renderers)
        if (renderer->render(context))
            return renderer->name();
    return QStringLiteral("fallback");
}

} // namespace quillora
