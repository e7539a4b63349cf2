#pragma once
// The bubble does not know message kinds: a registry of content renderers, asked in order,
// answers a presentation for the message (the body to draw, as a body kind and its values, how
// the bubble frames it and where the metadata goes). The first renderer that takes the message
// wins; the fallback shows the content's display text when none does. A new kind of message is
// a new renderer, never a change of the bubble.

#include "core/time/instant.h"
#include "features/conversation/presentation/bubble/message_bubble_style.h"
#include "features/gazebos/presentation/gazebo_invitation_card_state.h"

#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillora {

struct Message;

enum class MessageBodyKind {
    text,               // text with mentions, links and the metadata inline; maybe a link card
    largeEmoji,         // emoji-only text drawn large beside its metadata
    deletedPlaceholder, // "Сообщение удалено" with the metadata inline
    collapsedText,      // a long text folded at 200 px
    attachment,         // the attachments' AttachmentBody
    gif,
    snippet,
    gazeboInvitation,   // the gazebo kit's invitation card
    album,              // several attachments of one album: a mosaic or a stack of files
};
QUILLORA_ENUM_NAMES(MessageBodyKind,
                    {MessageBodyKind::text, "text"},
                    {MessageBodyKind::largeEmoji, "largeEmoji"},
                    {MessageBodyKind::deletedPlaceholder, "deletedPlaceholder"},
                    {MessageBodyKind::collapsedText, "collapsedText"},
                    {MessageBodyKind::attachment, "attachment"},
                    {MessageBodyKind::gif, "gif"},
                    {MessageBodyKind::snippet, "snippet"},
                    {MessageBodyKind::gazeboInvitation, "gazeboInvitation"},
                    {MessageBodyKind::album, "album"});

struct MessageContentRenderContext {
    const Message &message;
    bool isMine = false;
    double windowWidth = 1280;
    double textScale = 1;
    Instant now;
    std::optional<QString> ownUserId;
    std::optional<QString> senderName; // the sender's name as the timeline knows it
    // What the invitation controller and the call report for an invitation card; none while
    // there is no controller (the card then offers no action).
    std::function<GazeboInvitationCardInputs(GazeboInvitationCardInputs)> invitationProgress;
};

struct MessageContentPresentation {
    MessageBodyKind body = MessageBodyKind::text;
    QVariantMap values; // what the body's component reads
    bool hasSecondary = false; // the attachment's caption under the body
    MessageBubbleChrome chrome = MessageBubbleChrome::inset;
    MessageMetadataPlacement placement = MessageMetadataPlacement::embedded;
    std::optional<QString> metaColor; // a palette role ("textSecondary")
    std::optional<double> deliverySlotWidth;
    std::optional<double> mediaWidth;
    bool ownsReactions = false;
    bool isMedia = false;
};

class MessageContentRenderer {
public:
    virtual ~MessageContentRenderer() = default;
    virtual QString name() const = 0;
    virtual std::optional<MessageContentPresentation>
    render(const MessageContentRenderContext &context) const = 0;
};

// Always answers: the display text with the metadata inline.
class FallbackMessageContentRenderer {
public:
    MessageContentPresentation render(const MessageContentRenderContext &context) const;
};

class TombstoneMessageContentRenderer final : public MessageContentRenderer {
public:
    QString name() const override { return QStringLiteral("tombstone"); }
    std::optional<MessageContentPresentation>
    render(const MessageContentRenderContext &context) const override;
};

class AttachmentMessageContentRenderer final : public MessageContentRenderer {
public:
    QString name() const override { return QStringLiteral("attachment"); }
    std::optional<MessageContentPresentation>
    render(const MessageContentRenderContext &context) const override;
};

class GifMessageContentRenderer final : public MessageContentRenderer {
public:
    QString name() const override { return QStringLiteral("gif"); }
    std::optional<MessageContentPresentation>
    render(const MessageContentRenderContext &context) const override;
};

class SnippetMessageContentRenderer final : public MessageContentRenderer {
public:
    QString name() const override { return QStringLiteral("snippet"); }
    std::optional<MessageContentPresentation>
    render(const MessageContentRenderContext &context) const override;
};

class GazeboInvitationContentRenderer final : public MessageContentRenderer {
public:
    QString name() const override { return QStringLiteral("gazeboInvitation"); }
    std::optional<MessageContentPresentation>
    render(const MessageContentRenderContext &context) const override;
};

class TextMessageContentRenderer final : public MessageContentRenderer {
public:
    QString name() const override { return QStringLiteral("text"); }
    std::optional<MessageContentPresentation>
    render(const MessageContentRenderContext &context) const override;
};

// Put in front of the default list for single message rows: long plain texts fold.
class CollapsedTextContentRenderer final : public MessageContentRenderer {
public:
    explicit CollapsedTextContentRenderer(QSet<QString> expanded = {})
        : m_expanded(std::move(expanded))
    {
    }
    QString name() const override { return QStringLiteral("collapsedText"); }
    std::optional<MessageContentPresentation>
    render(const MessageContentRenderContext &context) const override;

private:
    QSet<QString> m_expanded;
};

class MessageContentRendererRegistry {
public:
    using Renderers = std::vector<std::shared_ptr<const MessageContentRenderer>>;

    explicit MessageContentRendererRegistry(Renderers renderers)
        : m_renderers(std::move(renderers))
    {
    }

    // Tombstone, attachment, GIF, snippet, gazebo invitation, text; the constant fallback.
    static const MessageContentRendererRegistry &defaults();

    // A new registry: `front` followed by this one's list. This one is unchanged.
    MessageContentRendererRegistry prepending(Renderers front) const;

    // The first renderer's answer, else the fallback's; never nothing.
    MessageContentPresentation render(const MessageContentRenderContext &context) const;
    // The name of the renderer that answers ("fallback" when none does).
    QString answeringName(const MessageContentRenderContext &context) const;

    const Renderers &renderers() const { return m_renderers; }

private:
    Renderers m_renderers;
    FallbackMessageContentRenderer m_fallback;
};

} // namespace quillora
