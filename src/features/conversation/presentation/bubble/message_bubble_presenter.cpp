/*
 * Turns one message, or an album of them, into the nested map that a bubble's view reads. A
 * content renderer is chosen and run first, and its chrome, placement and reaction ownership then
 * steer the parts built after it: header, surface style, metadata row, reactions, thread chip and
 * spoken description. The quote and the empty-header flag found for the header also feed the
 * style, so the header has to come before it. The measurer serves to size the room that the text
 * leaves for the time and the marks.
 */
#include "features/conversation/presentation/bubble/message_bubble_presenter.h"

#include "core/util/identity_color.h"
#include "features/chats/presentation/chat_row_presenter.h"
#include "features/conversation/presentation/bubble/message_album.h"
#include "features/conversation/presentation/bubble/message_bubble_style.h"
#include "features/conversation/presentation/bubble/message_content_renderers.h"
#include "features/conversation/presentation/bubble/message_meta.h"
#include "features/conversation/presentation/bubble/message_text_spans.h"
#include "features/conversation/presentation/bubble/reaction_counters.h"
#include "features/conversation/presentation/bubble/reply_quote.h"
#include "features/conversation/presentation/bubble/thread_labels.h"
#include "features/messages/domain/message.h"

#include <QColor>

namespace quillora {

namespace {

QVariantMap styleMap(const BubbleStyle &s)
{
    // Fill, border and shadow leave as names, so the view must compare them with the strings that
    // toName() gives.
    return {
        {QStringLiteral("unframed"), s.unframed},
        {QStringLiteral("emphasised"), s.emphasised},
        {QStringLiteral("mediaOnly"), s.mediaOnly},
        {QStringLiteral("maxWidth"), s.maxWidth},
        {QStringLiteral("insetLeft"), s.insets.left},
        {QStringLiteral("insetTop"), s.insets.top},
        {QStringLiteral("insetRight"), s.insets.right},
        {QStringLiteral("insetBottom"), s.insets.bottom},
        {QStringLiteral("fill"), toName(s.fill)},
        {QStringLiteral("topLeft"), s.corners.topLeft},
        {QStringLiteral("topRight"), s.corners.topRight},
        {QStringLiteral("bottomRight"), s.corners.bottomRight},
        {QStringLiteral("bottomLeft"), s.corners.bottomLeft},
        {QStringLiteral("border"), toName(s.border)},
        {QStringLiteral("borderWidth"), s.borderWidth},
        {QStringLiteral("shadow"), toName(s.shadow)},
        {QStringLiteral("clips"), s.clips},
        {QStringLiteral("bottomSpacing"), s.bottomSpacing},
    };
}

} // namespace

QVariantMap presentMessageBubble(const MessageBubbleInputs &in, TextMeasurer &measurer)
{
    const Message &m = in.message;
    // Either sign is enough. A deleted message loses its forwarded line, its quote and its edited
    // mark below.
    const bool deleted = m.deletedAt.has_value() || m.content.isTombstone();

    // The content, through the default list with the album's renderer in front of an album
    // row and the folding renderer in front of a single message.
    const QSet<QString> noneExpanded;
    std::shared_ptr<const MessageContentRenderer> front;
    // An album of one message takes the other branch and is drawn as a single message.
    if (in.album.size() > 1)
        front = std::make_shared<AlbumMessageContentRenderer>(in.album, in.reactionChoices,
                                                              in.canReactTo);
    else
        front = std::make_shared<CollapsedTextContentRenderer>(in.expanded ? *in.expanded
                                                                           : noneExpanded);
    // Built anew on each call, because the front renderer carries this call's album or set of
    // expanded texts.
    const MessageContentRendererRegistry registry =
        MessageContentRendererRegistry::defaults().prepending({front});
    // The name in the message itself wins over the one passed in; with neither, the context gets
    // none rather than an empty string.
    std::optional<QString> senderName;
    if (m.sender && !m.sender->displayName.isEmpty())
        senderName = m.sender->displayName;
    else if (!in.authorName.isEmpty())
        senderName = in.authorName;
    const MessageContentRenderContext context{m,         in.isMine, in.windowWidth,
                                              in.textScale, in.now, in.selfId,
                                              senderName, in.invitationProgress};
    const MessageContentPresentation p = registry.render(context);

    QVariantMap out;
    out[QStringLiteral("body")] = toName(p.body);
    out[QStringLiteral("values")] = p.values;
    out[QStringLiteral("chrome")] = toName(p.chrome);
    out[QStringLiteral("placement")] = toName(p.placement);
    out[QStringLiteral("isMedia")] = p.isMedia;
    // A map value cannot be left as an empty optional for the view, so 0 stands for "no width
    // given" and an empty string below for "no colour given".
    out[QStringLiteral("mediaWidth")] = p.mediaWidth.value_or(0);
    out[QStringLiteral("hasSecondary")] = p.hasSecondary;
    out[QStringLiteral("metaColor")] = p.metaColor.value_or(QString());
    out[QStringLiteral("deliverySlotWidth")] = p.deliverySlotWidth.value_or(21);
    out[QStringLiteral("ownsReactions")] = p.ownsReactions;

    // Header: the sender label, then (not for deleted messages) forwarded and the quote.
    QVariantMap header;
    header[QStringLiteral("senderLabel")] = in.senderLabel;
    QString forwarded;
    if (!deleted && m.forward) {
        // A forward without a known sender still shows the line, only without "от" and a name.
        const QString from = m.forward->originalSenderName.value_or(QString());
        forwarded = from.isEmpty() ? QStringLiteral("Переслано")
                                   : QStringLiteral("Переслано от ") + from;
    }
    header[QStringLiteral("forwarded")] = forwarded;
    bool hasQuote = false;
    if (!deleted && m.replyTo) {
        const ReplyQuoteState quote = replyQuoteStateOf(*m.replyTo);
        hasQuote = true;
        header[QStringLiteral("quote")] = QVariantMap{
            {QStringLiteral("senderName"), quote.senderName},
            {QStringLiteral("text"), quote.text},
            {QStringLiteral("italic"), quote.italic},
            {QStringLiteral("navigable"), quote.navigable},
            {QStringLiteral("messageId"), m.replyTo->messageId},
        };
    }
    // The "quote" key exists only when this is true, so the view has to test it first.
    header[QStringLiteral("hasQuote")] = hasQuote;
    // Taken from the three parts just built; a new part of the header must be added here too, or a
    // header holding only that part would count as empty.
    const bool headerEmpty = in.senderLabel.isEmpty() && forwarded.isEmpty() && !hasQuote;
    header[QStringLiteral("empty")] = headerEmpty;
    out[QStringLiteral("header")] = header;

    // The surface.
    BubbleStyleInputs style;
    style.chrome = p.chrome;
    style.placement = p.placement;
    style.isMedia = p.isMedia;
    style.isMine = in.isMine;
    style.joinsPrevious = in.joinsPrevious;
    style.joinsNext = in.joinsNext;
    // The same flag that put the quote in the header, so a deleted reply gets neither the quote
    // nor the surface of a reply.
    style.repliesToAnother = hasQuote;
    style.headerEmpty = headerEmpty;
    style.delivery = m.delivery;
    style.selected = in.selected;
    style.highlighted = in.highlighted;
    out[QStringLiteral("style")] = styleMap(bubbleStyleOf(style));

    // The metadata row and the room the text keeps for it. An album's row is its newest item's
    // time with the state of the whole batch: failed when any item failed, pending while any is
    // on its way, else the newest item's receipt; so a batch that did not go out says so.
    MessageDelivery delivery = m.delivery;
    Instant shownAt = m.createdAt;
    if (in.album.size() > 1) {
        shownAt = in.album.back().createdAt;
        delivery = in.album.back().delivery;
        // The loop starts from the newest item's state and only worsens it. For stored, failed,
        // pending it starts at pending, turns to failed at the second item and stays there,
        // because the pending branch does not replace a failure.
        for (const Message &item : in.album) {
            if (item.delivery == MessageDelivery::Failed)
                delivery = MessageDelivery::Failed;
            else if (item.delivery == MessageDelivery::Pending && delivery != MessageDelivery::Failed)
                delivery = MessageDelivery::Pending;
        }
    }
    const bool edited = m.editedAt.has_value() && !deleted;
    const QString time = formatMessageTime(shownAt, in.zone);
    // Measured from the same time, edited, own and deleting values that go into the row below; if
    // the two drifted apart, the text could run under the row or leave too much room.
    const QSizeF reserve =
        metaReserve(measurer, {time, edited, in.isMine, in.isDeleting}, in.textScale);
    QVariantMap meta{
        {QStringLiteral("time"), time},
        {QStringLiteral("edited"), edited},
        {QStringLiteral("deleting"), in.isDeleting},
        {QStringLiteral("mine"), in.isMine},
        {QStringLiteral("reserveWidth"), reserve.width()},
        {QStringLiteral("reserveHeight"), reserve.height()},
        {QStringLiteral("opensReceipts"),
         in.isMine && in.showsReceipts && delivery == MessageDelivery::Stored},
    };
    // Messages from others get no mark keys at all, so the view must check "mine" before it reads
    // them.
    if (in.isMine) {
        const DeliveryMark mark = deliveryMarkOf(delivery, in.receipt);
        meta[QStringLiteral("markGlyph")] = mark.glyph;
        meta[QStringLiteral("markSize")] = mark.size;
        meta[QStringLiteral("markColor")] = mark.colorRole;
        meta[QStringLiteral("markTooltip")] = mark.tooltip;
        meta[QStringLiteral("markFailed")] = mark.opensFailureActions;
    }
    out[QStringLiteral("meta")] = meta;

    // Reactions under the bubble; taps only on an actionable message.
    QVariantList chips;
    // Content that owns its reactions, such as an album, leaves this list empty; the key is still
    // written.
    if (m.reactions && !m.reactions->isEmpty() && !p.ownsReactions) {
        // This flag only limits taps: the chips and their counts are built either way.
        const bool canReact = in.canReact && isActionableMessage(m, in.isDeleting);
        for (const ReactionChip &chip : reactionChipsOf(*m.reactions, in.reactionChoices, canReact))
            chips.append(QVariantMap{{QStringLiteral("emoji"), chip.emoji},
                                     {QStringLiteral("count"), chip.count},
                                     {QStringLiteral("own"), chip.own},
                                     {QStringLiteral("tooltip"), chip.tooltip},
                                     {QStringLiteral("tappable"), chip.tappable}});
    }
    out[QStringLiteral("reactions")] = chips;

    // The thread chip.
    if (m.thread) {
        const MessageThread &t = *m.thread;
        // A title of blanks counts as no title and falls back to the general word.
        const QString title = t.title.trimmed().isEmpty() ? QStringLiteral("Ветка") : t.title.trimmed();
        const QString replies = threadRepliesLabel(t.replyCount);
        QString when;
        // The archived state wins over the time of the last reply. With neither, the text stays
        // empty and the label below leaves out its last part.
        if (t.archived)
            when = QStringLiteral("в архиве");
        else if (t.lastReplyAt)
            when = threadAgo(*t.lastReplyAt, in.now, in.zone);
        QVariantList faces;
        // At most three faces, in the order of the list; mid() copes with a shorter one.
        for (const QString &id : t.lastAuthors.mid(0, 3))
            faces.append(QVariantMap{
                {QStringLiteral("userId"), id},
                {QStringLiteral("initials"), in.initialsOf ? in.initialsOf(id) : QString()},
                {QStringLiteral("color"), QColor::fromRgba(identityColor(id))}});
        // A thread titled "План" with an archived state reads: Ветка «План», then the replies
        // label, then "в архиве", parted by commas.
        QString label = QStringLiteral("Ветка «") + title + QStringLiteral("», ") + replies;
        if (!when.isEmpty())
            label += QStringLiteral(", ") + when;
        out[QStringLiteral("thread")] = QVariantMap{
            {QStringLiteral("id"), t.id},       {QStringLiteral("title"), title},
            {QStringLiteral("replies"), replies}, {QStringLiteral("when"), when},
            {QStringLiteral("archived"), t.archived}, {QStringLiteral("faces"), faces},
            {QStringLiteral("label"), label}};
    }

    // What a screen reader says: author, text, time and the edited mark; the text's links and
    // mentions listed.
    QString spoken;
    QString description;
    // A body without a "spans" value gives an invalid variant, and the description stays empty.
    const QVariant spans = p.values.value(QStringLiteral("spans"));
    if (spans.isValid())
        description = spans.value<MessageTextSpans>().accessibleDescription();
    // Chosen by the body that the renderer picked, not by the deleted flag above, so the speech
    // follows what is drawn.
    if (p.body == MessageBodyKind::deletedPlaceholder)
        spoken = QStringLiteral("Сообщение удалено");
    else if (p.body == MessageBodyKind::album)
        spoken = QStringLiteral("Альбом: %1").arg(p.values.value(QStringLiteral("count")).toInt());
    else if (p.body == MessageBodyKind::gif)
        spoken = p.values.value(QStringLiteral("description")).toString();
    else
        spoken = m.content.display();
    // Own messages are read without an author. Others use the name passed in, not the sender name
    // resolved for the renderer, and an empty one drops the colon too.
    const QString author = in.isMine ? QString() : in.authorName;
    out[QStringLiteral("accessibleName")] =
        (author.isEmpty() ? QString() : author + QStringLiteral(": ")) + spoken
        + QStringLiteral(", ") + time + (edited ? QStringLiteral(", изменено") : QString());
    out[QStringLiteral("accessibleDescription")] = description;
    return out;
}

} // namespace quillora
