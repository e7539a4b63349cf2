#pragma once
// Several attachments sent together, drawn as one bubble: a mosaic of pictures and videos (when
// every item is one) or a stack of file rows, with the first item's caption under it. Every item
// keeps its own reactions and opens the gallery of the album's ready media.

#include "features/attachments/domain/attachment.h"
#include "features/conversation/presentation/bubble/message_content_renderers.h"
#include "features/messages/domain/message.h"

#include <QList>
#include <QRectF>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace quillora {


// The mosaic is always this high; its tiles are 2 px apart.
inline constexpr double kAlbumMosaicHeight = 260;
inline constexpr double kAlbumTileGap = 2;
// At most this many tiles; the last shown one carries "+" and the number of the others.
inline constexpr int kAlbumMosaicTiles = 4;

// One tile's place as a linear function of the mosaic's width W and height H, so that the
// layout is exact at any width: x = xw·W + xc, and so on.
struct AlbumTileCell {
    double xw = 0, xc = 0, yh = 0, yc = 0, ww = 1, wc = 0, hh = 1, hc = 0;
    QRectF at(double width, double height = kAlbumMosaicHeight) const
    {
        return {xw * width + xc, yh * height + yc, ww * width + wc, hh * height + hc};
    }
};

// The cells of `shown` tiles (1 to 4): one filling the box; two side by side; the first at two
// thirds beside a column of two; a 2 × 2 grid.
std::vector<AlbumTileCell> albumMosaicCells(int shown);

// The items the gallery pages through: every ready picture or video of the album, in order.
QList<Attachment> albumGalleryOf(const std::vector<Message> &messages);

// Put in front of the default list for an album row; answers only for the album's first
// message. `canReactTo` tells which items take a reaction.
class AlbumMessageContentRenderer final : public MessageContentRenderer {
public:
    AlbumMessageContentRenderer(std::vector<Message> messages, QStringList reactionChoices,
                                std::function<bool(const Message &)> canReactTo);
    ~AlbumMessageContentRenderer() override;

    QString name() const override { return QStringLiteral("album"); }
    std::optional<MessageContentPresentation>
    render(const MessageContentRenderContext &context) const override;

private:
    std::vector<Message> m_messages;
    QStringList m_reactionChoices;
    std::function<bool(const Message &)> m_canReactTo;
};

} // namespace quillora
