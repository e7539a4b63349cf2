/*
 * Builds the presentation of several attachments sent as one album. Each message's content is read
 * as an attachment, and the types found choose between a mosaic and a stack. The items then become
 * maps for the view, with their place, label, reactions and gallery data, and the first message
 * adds the caption. Mosaic places are kept as fractions of the box plus a pixel offset, so the
 * view can resize the tiles without asking again.
 */
#include "features/conversation/presentation/bubble/message_album.h"

#include "features/attachments/domain/readable_format.h"
#include "features/conversation/presentation/bubble/message_text_spans.h"
#include "features/conversation/presentation/bubble/reaction_counters.h"
#include "features/messages/domain/message_annotations.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillora {

namespace {

// Unreadable data ends as none whether the parser returns nothing or throws, so callers have a
// single case to handle.
std::optional<Attachment> attachmentOf(const Message &message)
{
    if (!message.content.isAttachment())
        return std::nullopt;
    try {
        return Attachment::tryFrom(message.content.data);
    } catch (const std::exception &) {
        return std::nullopt; // a member of the wrong type: unreadable data
    }
}

bool isMediaType(const Attachment &attachment)
{
    return attachment.mimeType.startsWith(QLatin1String("image/"))
        || attachment.mimeType.startsWith(QLatin1String("video/"));
}

// Stored and scanned: the only state in which the file is opened or its picture fetched.
bool isReady(const Attachment &attachment)
{
    return attachment.status == UploadStatus::ready && attachment.scanStatus == ScanStatus::ready;
}

// Goes through JSON text because the attachment's JSON type and Qt's are different; the view gets
// the same member names as toJson() writes.
QVariantMap uploadsShape(const Attachment &attachment)
{
    const QByteArray text = QByteArray::fromStdString(attachment.toJson().dump());
    return QJsonDocument::fromJson(text).object().toVariantMap();
}

QVariantList chipsOf(const Message &message, const QStringList &choices, bool canReact)
{
    // Missing and empty reactions both give an empty list, so the item's "reactions" value is
    // always a list.
    QVariantList chips;
    if (!message.reactions || message.reactions->isEmpty())
        return chips;
    for (const ReactionChip &chip : reactionChipsOf(*message.reactions, choices, canReact))
        chips.append(QVariantMap{{QStringLiteral("emoji"), chip.emoji},
                                 {QStringLiteral("count"), chip.count},
                                 {QStringLiteral("own"), chip.own},
                                 {QStringLiteral("tooltip"), chip.tooltip},
                                 {QStringLiteral("tappable"), chip.tappable}});
    return chips;
}

} // namespace

std::vector<AlbumTileCell> albumMosaicCells(int shown)
{
    constexpr double g = kAlbumTileGap;
    // The default cell has weights 1 and offsets 0, which is the whole box.
    const AlbumTileCell whole{};
    // Halves of a span with a gap between them: the first from 0, the second after the gap.
    const auto firstHalf = [](double &w, double &c) { w = 0.5, c = -g / 2; };
    // Each half gives up half of the gap. With a width of 300 and a gap of 2, the first half
    // covers 0 to 149 and the second 151 to 300.
    const auto secondHalf = [](double &pw, double &pc, double &w, double &c) {
        pw = 0.5, pc = g / 2, w = 0.5, c = -g / 2;
    };
    switch (shown) {
    case 0:
        return {};
    case 1:
        return {whole};
    case 2: {
        AlbumTileCell left, right;
        firstHalf(left.ww, left.wc);
        secondHalf(right.xw, right.xc, right.ww, right.wc);
        return {left, right};
    }
    case 3: {
        // Flex 2 beside flex 1: the free width (W − gap) split two thirds to one third.
        AlbumTileCell big, top, bottom;
        // With a width of 302 the free 300 splits into 200 and 100: the big tile covers 0 to 200,
        // and the column starts at 202 and is 100 wide.
        big.ww = 2.0 / 3, big.wc = -g * 2 / 3;
        for (AlbumTileCell *cell : {&top, &bottom}) {
            cell->xw = 2.0 / 3, cell->xc = g - g * 2 / 3;
            cell->ww = 1.0 / 3, cell->wc = -g / 3;
        }
        // The column's two tiles share its height in the same way: 129 px each with 2 px between
        // them at a height of 260.
        firstHalf(top.hh, top.hc);
        secondHalf(bottom.yh, bottom.yc, bottom.hh, bottom.hc);
        return {big, top, bottom};
    }
    default: {
        // Counts above four get the same grid of four cells.
        std::vector<AlbumTileCell> cells(kAlbumMosaicTiles);
        for (int i = 0; i < kAlbumMosaicTiles; ++i) {
            AlbumTileCell &cell = cells[std::size_t(i)];
            // Even indexes are the left column and the first two the upper row, so index 3 lands
            // at the lower right.
            if (i % 2 == 0)
                firstHalf(cell.ww, cell.wc);
            else
                secondHalf(cell.xw, cell.xc, cell.ww, cell.wc);
            if (i < 2)
                firstHalf(cell.hh, cell.hc);
            else
                secondHalf(cell.yh, cell.yc, cell.hh, cell.hc);
        }
        return cells;
    }
    }
}

// Walks the whole album, so the pictures hidden behind the mosaic's last tile can be paged to as
// well.
QList<Attachment> albumGalleryOf(const std::vector<Message> &messages)
{
    QList<Attachment> gallery;
    for (const Message &message : messages) {
        const std::optional<Attachment> attachment = attachmentOf(message);
        if (attachment && isReady(*attachment) && isMediaType(*attachment))
            gallery.append(*attachment);
    }
    return gallery;
}

AlbumMessageContentRenderer::AlbumMessageContentRenderer(
    std::vector<Message> messages, QStringList reactionChoices,
    std::function<bool(const Message &)> canReactTo)
    : m_messages(std::move(messages)),
      m_reactionChoices(std::move(reactionChoices)),
      m_canReactTo(std::move(canReactTo))
{
}

AlbumMessageContentRenderer::~AlbumMessageContentRenderer() = default;

std::optional<MessageContentPresentation>
AlbumMessageContentRenderer::render(const MessageContentRenderContext &context) const
{
    // The emptiness test has to come first, since front() on an empty vector is undefined.
    if (m_messages.empty() || context.message.id != m_messages.front().id)
        return std::nullopt;

    // One file of another type, or one unreadable attachment, turns the whole album into a stack.
    bool allMedia = true;
    for (const Message &message : m_messages) {
        const std::optional<Attachment> attachment = attachmentOf(message);
        allMedia = allMedia && attachment && isMediaType(*attachment);
    }

    QVariantList gallery;
    for (const Attachment &attachment : albumGalleryOf(m_messages))
        gallery.append(uploadsShape(attachment));

    // A mosaic shows four tiles at most; the last shown one counts the rest.
    const int total = int(m_messages.size());
    // A stack has no limit: ten files give ten rows, while ten pictures give four tiles.
    const int shown = allMedia ? std::min(total, kAlbumMosaicTiles) : total;
    const std::vector<AlbumTileCell> cells = allMedia ? albumMosaicCells(shown)
                                                      : std::vector<AlbumTileCell>{};
    QVariantList items;
    for (int i = 0; i < shown; ++i) {
        const Message &message = m_messages[std::size_t(i)];
        const std::optional<Attachment> attachment = attachmentOf(message);
        // In a mosaic each attachment has already been read, so no tile is skipped and the index
        // stays in step with the cells.
        if (!attachment && !allMedia)
            continue; // a stack skips an item that no longer reads as an attachment
        QVariantMap item;
        item[QStringLiteral("messageId")] = message.id;
        item[QStringLiteral("first")] = i == 0;
        const bool ready = attachment && isReady(*attachment);
        item[QStringLiteral("ready")] = ready;
        item[QStringLiteral("attachment")] = attachment ? uploadsShape(*attachment) : QVariantMap();
        item[QStringLiteral("fileName")] = attachment ? attachment->fileName : QString();
        const bool video = attachment && attachment->mimeType.startsWith(QLatin1String("video/"));
        item[QStringLiteral("video")] = video;
        QString duration;
        if (video && attachment->duration())
            duration = readableDuration(*attachment->duration());
        item[QStringLiteral("duration")] = duration;
        // The same test as in albumGalleryOf(), so an item that opens the gallery is also found in
        // it.
        item[QStringLiteral("opensGallery")] = ready && isMediaType(*attachment);
        const int hidden = total - shown;
        // With seven pictures four are shown, and the fourth tile carries 3; the other tiles carry
        // 0.
        item[QStringLiteral("more")] = allMedia && i == shown - 1 && hidden > 0 ? hidden : 0;
        // Without a callback no item takes a reaction.
        const bool canReact = m_canReactTo && m_canReactTo(message);
        item[QStringLiteral("reactions")] = chipsOf(message, m_reactionChoices, canReact);
        if (allMedia) {
            const AlbumTileCell &c = cells[std::size_t(i)];
            // The eight numbers are read by position, so this order must match the reader's: x, y,
            // width, height, each as a weight and then an offset.
            item[QStringLiteral("cell")] = QVariantList{c.xw, c.xc, c.yh, c.yc,
                                                        c.ww, c.wc, c.hh, c.hc};
        }
        // Video is tested first, then image; whatever remains, unreadable data included, is called
        // a file.
        const QString kind = video ? QStringLiteral("Видео ") : attachment && attachment->isImage()
                                                                    ? QStringLiteral("Изображение ")
                                                                    : QStringLiteral("Файл ");
        item[QStringLiteral("label")] = kind + item[QStringLiteral("fileName")].toString();
        items.append(item);
    }

    MessageContentPresentation p;
    p.body = MessageBodyKind::album;
    p.values[QStringLiteral("layout")] = allMedia ? QStringLiteral("mosaic") : QStringLiteral("stack");
    p.values[QStringLiteral("items")] = items;
    p.values[QStringLiteral("gallery")] = gallery;
    // The number of messages, not of shown items; the presenter speaks it in the accessible name.
    p.values[QStringLiteral("count")] = total;
    // Only the first item's caption shows, under the whole album.
    if (const std::optional<MessageCaption> caption = m_messages.front().content.caption()) {
        p.values[QStringLiteral("captionText")] = caption->text;
        // A caption without annotations passes null to the mention search.
        p.values[QStringLiteral("captionSpans")] = QVariant::fromValue(MessageTextSpans::build(
            caption->text,
            mentionsIn(caption->text, caption->annotations ? &*caption->annotations : nullptr)));
    }
    p.chrome = MessageBubbleChrome::bare;
    p.placement = MessageMetadataPlacement::trailingRow;
    // Keeps the presenter from adding a second row of reactions under the bubble, since the items
    // carry their own.
    p.ownsReactions = true;
    return p;
}

} // namespace quillora
