// An album's rules without a screen: the mosaic's tiles, the count on the last tile, a file
// stack when one item is not a picture or video, the first caption only, each item's own
// reactions, and the gallery of ready media.

#include "conversation_messages.h"

#include "features/conversation/presentation/bubble/message_album.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace album_rules {
namespace {

// One fixed instant dates the messages and is also passed to the render calls, so the wall clock
// does not enter any expectation.
const Instant kAt = moscow("2026-03-05 10:00");

// The defaults describe a ready JPEG with no caption and no duration, so an empty {} in a test's
// list is a plain photo. Values are given by position: to set a duration, a test must also spell
// out the mime type, the status and the caption.
struct Item {
    const char *mime = "image/jpeg";
    const char *status = "ready";
    const char *caption = nullptr;
    qint64 durationMs = 0;
};

// Builds one message per item, numbered from 1: the second item is message m2 with attachment a2
// and file name a2.bin. Sender, time and group id are the same for the whole list; the ids and the
// last argument n tell the messages apart.
std::vector<Message> album(const std::vector<Item> &items)
{
    std::vector<Message> messages;
    int n = 0;
    for (const Item &item : items) {
        const std::string id = "a" + std::to_string(++n);
        Json data{{"attachmentId", id},         {"fileName", id + ".bin"},
                  {"mimeType", item.mime},      {"byteSize", 1000},
                  {"url", "/v1/files/" + id},   {"status", item.status},
                  {"scanStatus", "ready"},      {"groupId", "g1"}};
        // An unset caption or duration leaves its key out of the data altogether, rather than
        // writing null or zero.
        if (item.caption)
            data["caption"] = {{"text", item.caption}};
        if (item.durationMs > 0)
            data["durationMs"] = item.durationMs;
        // The content type follows the prefix of the mime type: video/mp4 gives video, image/png
        // gives image, and application/pdf falls through to file.
        const std::string type = QString::fromLatin1(item.mime).startsWith(QLatin1String("video/"))
                                      ? "video"
                                      : QString::fromLatin1(item.mime).startsWith(QLatin1String("image/"))
                                      ? "image"
                                      : "file";
        const std::string messageId = "m" + std::to_string(n);
        messages.push_back(message(messageId.c_str(), "u2", kAt,
                                   Json{{"type", type}, {"version", 1}, {"data", data}}, n));
    }
    return messages;
}

// Gives the renderer the whole album but asks it about one message, the first unless told
// otherwise. The index is not checked, so it must lie inside the list. 👍 is the one reaction on
// offer, and the default canReact is an empty function.
MessageContentPresentation render(const std::vector<Message> &messages, int at = 0,
                                  std::function<bool(const Message &)> canReact = {})
{
    const AlbumMessageContentRenderer renderer(messages, {QStringLiteral("👍")}, canReact);
    const std::optional<MessageContentPresentation> p =
        renderer.render({messages[std::size_t(at)], false, 1280, 1, kAt, QStringLiteral("u1"), {}});
    // An ASSERT cannot be used in a function that returns a value. A missing answer is recorded as
    // a failure here, and the default presentation returned below lets the caller go on without
    // reading an empty optional.
    EXPECT_TRUE(p.has_value());
    return p.value_or(MessageContentPresentation{});
}

// A missing "items" key comes back as an empty list, not as an error, so a test should check the
// size before it indexes.
QVariantList itemsOf(const MessageContentPresentation &p)
{
    return p.values.value(QStringLiteral("items")).toList();
}

// The box is 420 wide and 260 high. With a gap of 2, half the width is (420 - 2) / 2 = 209 and
// half the height is (260 - 2) / 2 = 129, so the second column starts at 211 and the second row at
// 131.
TEST(AlbumMosaic, TilesFillTheBoxTwoPixelsApart)
{
    struct Case {
        int shown;
        std::vector<QRectF> at420;
    };
    // 418 / 3 is about 139.33. The first of three tiles is therefore about 278.67 wide, the right
    // column starts at about 280.67, and the two widths with the gap add up to 420.
    const double third = (420 - 2) / 3.0;
    const Case cases[] = {
        {1, {{0, 0, 420, 260}}},
        {2, {{0, 0, 209, 260}, {211, 0, 209, 260}}},
        // The first takes two thirds of the free width; the other two are stacked on the right.
        {3, {{0, 0, 2 * third, 260}, {2 * third + 2, 0, third, 129}, {2 * third + 2, 131, third, 129}}},
        {4, {{0, 0, 209, 129}, {211, 0, 209, 129}, {0, 131, 209, 129}, {211, 131, 209, 129}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        const std::vector<AlbumTileCell> cells = albumMosaicCells(c.shown);
        // Stops the test on a wrong count, because the loop indexes the expected list by the
        // position of the actual cells.
        ASSERT_EQ(cells.size(), c.at420.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const QRectF r = cells[i].at(420);
            // The thirds have no exact binary form, so the sides are compared within a tiny
            // tolerance instead of for equality.
            EXPECT_NEAR(r.x(), c.at420[i].x(), 1e-9) << i;
            EXPECT_NEAR(r.y(), c.at420[i].y(), 1e-9) << i;
            EXPECT_NEAR(r.width(), c.at420[i].width(), 1e-9) << i;
            EXPECT_NEAR(r.height(), c.at420[i].height(), 1e-9) << i;
        }
    }
}

// Beyond four photos the tiles stay at four and the last one carries the number left over: five
// photos give 1, seven give 3. With two or four photos nothing is hidden and that number is 0.
TEST(AlbumRenderer, ShowsFourTilesAndCountsTheRestOnTheLast)
{
    struct Case {
        int photos;
        int tiles;
        int more;
    };
    for (const Case c : {Case{2, 2, 0}, Case{4, 4, 0}, Case{5, 4, 1}, Case{7, 4, 3}}) {
        SCOPED_TRACE(c.photos);
        // Sizing the vector fills it with default items, that is, with ready JPEGs.
        const std::vector<Message> messages = album(std::vector<Item>(std::size_t(c.photos)));
        const MessageContentPresentation p = render(messages);
        EXPECT_EQ(p.body, MessageBodyKind::album);
        EXPECT_EQ(p.values.value(QStringLiteral("layout")).toString(), QStringLiteral("mosaic"));
        const QVariantList items = itemsOf(p);
        ASSERT_EQ(items.size(), c.tiles);
        // The leftover count belongs to the last tile alone; the others must report 0 even when
        // photos are hidden.
        for (int i = 0; i < c.tiles; ++i)
            EXPECT_EQ(items[i].toMap().value(QStringLiteral("more")).toInt(),
                      i == c.tiles - 1 ? c.more : 0);
        // The gallery still reaches the hidden items.
        EXPECT_EQ(p.values.value(QStringLiteral("gallery")).toList().size(), c.photos);
        EXPECT_EQ(p.chrome, MessageBubbleChrome::bare);
        EXPECT_EQ(p.placement, MessageMetadataPlacement::trailingRow);
        EXPECT_TRUE(p.ownsReactions);
    }
}

// One item that is neither picture nor video turns the whole album into a stack, and the picture
// becomes a row of it too. The label joins the word for the kind with the file name that album()
// made from the item's number.
TEST(AlbumRenderer, APhotoAndAFileMakeAStack)
{
    const MessageContentPresentation p =
        render(album({{"image/png"}, {"application/pdf"}}));
    EXPECT_EQ(p.values.value(QStringLiteral("layout")).toString(), QStringLiteral("stack"));
    const QVariantList items = itemsOf(p);
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0].toMap().value(QStringLiteral("first")).toBool());
    EXPECT_FALSE(items[1].toMap().value(QStringLiteral("first")).toBool());
    EXPECT_EQ(items[1].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Файл a2.bin"));
    // Only the picture is a gallery page.
    EXPECT_EQ(p.values.value(QStringLiteral("gallery")).toList().size(), 1);
}

// 7000 ms is 7 s and reads 0:07. 3725000 ms is 3725 s, or 3600 + 120 + 5, and reads 1:02:05: the
// minutes get a leading zero once there are hours in front of them.
TEST(AlbumRenderer, VideoBadgesReadTheirDuration)
{
    const QVariantList items = itemsOf(render(album({{"video/mp4", "ready", nullptr, 7000},
                                                     {"video/mp4", "ready", nullptr, 3725000},
                                                     {"image/jpeg"}})));
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].toMap().value(QStringLiteral("duration")).toString(), QStringLiteral("0:07"));
    EXPECT_EQ(items[1].toMap().value(QStringLiteral("duration")).toString(), QStringLiteral("1:02:05"));
    EXPECT_TRUE(items[1].toMap().value(QStringLiteral("video")).toBool());
    EXPECT_FALSE(items[2].toMap().value(QStringLiteral("video")).toBool());
    EXPECT_EQ(items[2].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Изображение a3.bin"));
}

// The caption is taken from the album's first message. When that one has none, the second
// message's caption does not step in, and the key is absent rather than empty.
TEST(AlbumRenderer, OnlyTheFirstCaptionShows)
{
    const MessageContentPresentation p =
        render(album({{"image/jpeg", "ready", "Первая"}, {"image/jpeg", "ready", "Вторая"}}));
    EXPECT_EQ(p.values.value(QStringLiteral("captionText")).toString(), QStringLiteral("Первая"));
    const MessageContentPresentation none = render(album({{}, {"image/jpeg", "ready", "Вторая"}}));
    EXPECT_FALSE(none.values.contains(QStringLiteral("captionText")));
}

// A pending item keeps its place among the tiles but has no gallery page. Tile and page positions
// can therefore differ: a3 is the third tile and the second page, so pages are matched here by id.
TEST(AlbumRenderer, AnUploadingItemSpinsAndOpensNothing)
{
    const MessageContentPresentation p = render(album({{}, {"image/jpeg", "pending"}, {}}));
    const QVariantList items = itemsOf(p);
    EXPECT_TRUE(items[0].toMap().value(QStringLiteral("opensGallery")).toBool());
    EXPECT_FALSE(items[1].toMap().value(QStringLiteral("ready")).toBool());
    EXPECT_FALSE(items[1].toMap().value(QStringLiteral("opensGallery")).toBool());
    EXPECT_TRUE(items[0].toMap().value(QStringLiteral("ready")).toBool());
    // The gallery leaves the uploading item out, keeping the album's order.
    QStringList ids;
    for (const QVariant &page : p.values.value(QStringLiteral("gallery")).toList())
        ids << page.toMap().value(QStringLiteral("id")).toString();
    EXPECT_EQ(ids, (QStringList{"a1", "a3"}));
}

TEST(AlbumRenderer, EachItemCarriesItsOwnReactions)
{
    std::vector<Message> messages = album({{}, {}, {}});
    // withReactions returns a changed message, which has to be stored back in the list. Two people
    // chose 👍 and the current user is one of them.
    messages[2] = messages[2].withReactions(
        MessageReactions::tryFrom(Json{{"counts", {{"👍", 2}}}, {"currentUserReaction", "👍"}}));
    const QString reactable = messages[2].id;
    // The predicate is asked per message and says yes to the third one alone, so the permission is
    // not shared across the album.
    const MessageContentPresentation p =
        render(messages, 0, [&](const Message &m) { return m.id == reactable; });
    const QVariantList items = itemsOf(p);
    EXPECT_TRUE(items[0].toMap().value(QStringLiteral("reactions")).toList().isEmpty());
    EXPECT_TRUE(items[1].toMap().value(QStringLiteral("reactions")).toList().isEmpty());
    const QVariantList chips = items[2].toMap().value(QStringLiteral("reactions")).toList();
    // Two equal reactions make one chip, not two.
    ASSERT_EQ(chips.size(), 1);
    EXPECT_TRUE(chips[0].toMap().value(QStringLiteral("own")).toBool());
    EXPECT_TRUE(chips[0].toMap().value(QStringLiteral("tappable")).toBool());
}

// An album is drawn once, by its first message. For the second message the renderer returns an
// empty optional, while the first one's answer carries the count of both.
TEST(AlbumRenderer, AnswersOnlyForTheAlbumsFirstMessage)
{
    const std::vector<Message> messages = album({{}, {}});
    const AlbumMessageContentRenderer renderer(messages, {}, {});
    EXPECT_FALSE(renderer.render({messages[1], false, 1280, 1, kAt, QStringLiteral("u1"), {}}));
    EXPECT_EQ(render(messages).values.value(QStringLiteral("count")).toInt(), 2);
}

} // namespace
} // namespace album_rules
} // namespace quillora::test
