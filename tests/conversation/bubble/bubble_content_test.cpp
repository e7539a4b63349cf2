// The bubble's rules without a screen: the surface style, the actionable rule, the content
// renderers' dispatch and sizes, and the quote and link card.

#include "conversation_messages.h"

#include "features/conversation/presentation/bubble/message_bubble_style.h"
#include "features/conversation/presentation/bubble/message_content_renderers.h"
#include "features/conversation/presentation/bubble/reply_quote.h"
#include "features/messages/domain/message_reply.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// Dates the messages, stands in as the deletion time and is passed to the renderers, so results do
// not depend on when the tests run.
const Instant kAt = moscow("2026-03-05 10:00");

// The text goes into the JSON as UTF-8, which toStdString produces, so Cyrillic and emoji arrive
// intact.
Message textMessage(const QString &text)
{
    return message("m1", "u2", kAt, Json{{"type", "text"}, {"version", 1},
                                         {"data", {{"text", text.toStdString()}}}});
}

// Renders a message through the default renderers with the collapsing one put in front. It has to
// come before the plain text renderer, which could otherwise take a long text first. Window width
// and scale are the inputs the tests vary.
MessageContentPresentation present(const Message &m, double windowWidth = 1000,
                                   double scale = 1)
{
    const MessageContentRendererRegistry registry =
        MessageContentRendererRegistry::defaults().prepending(
            {std::make_shared<CollapsedTextContentRenderer>()});
    return registry.render({m, false, windowWidth, scale, kAt, QStringLiteral("u1"), {}});
}

// Names the renderer that answers, using the same registry order as present(), so a test can check
// both the choice and its result for one message.
QString answering(const Message &m, double scale = 1)
{
    const MessageContentRendererRegistry registry =
        MessageContentRendererRegistry::defaults().prepending(
            {std::make_shared<CollapsedTextContentRenderer>()});
    return registry.answeringName({m, false, 1000, scale, kAt, QStringLiteral("u1"), {}});
}

TEST(BubbleStyle, FollowsChromeRunAndState)
{
    // Corners and insets are compared by position. An incoming bubble has its small corner, 4, in
    // fourth place and an own one in third. Joining the previous bubble also makes the
    // neighbouring corner small: the first for incoming, the second for own.
    struct Case {
        const char *name;
        BubbleStyleInputs in;
        BubbleFill fill;
        BubbleCorners corners;
        BubbleBorder border;
        // In these cases the width goes with the kind of border: 0 for none, 1 for danger, 2 for
        // selected and accent.
        int borderWidth;
        // An ordinary incoming bubble has its own shadow and an ordinary own bubble has none.
        // Highlighting replaces either with the accent tint, even when the border shows a failure
        // or a selection.
        BubbleShadow shadow;
        BubbleInsets insets;
        // 2 when the next bubble joins this one, 8 otherwise.
        int bottomSpacing;
        // True just for edge-to-edge media with overlaid metadata and an empty header. Adding a
        // sender label or moving the metadata below a caption makes it false and brings the fill
        // back.
        bool mediaOnly;
    };
    using C = MessageBubbleChrome;
    using P = MessageMetadataPlacement;
    // Applies one row's change to freshly built inputs, so a row states only what differs from the
    // defaults and no change leaks into the next row. The first row changes nothing and thereby
    // pins the defaults.
    const auto with = [](auto change) {
        BubbleStyleInputs in;
        change(in);
        return in;
    };
    // The rows that set several states at once fix their priority. Failed, selected and
    // highlighted gives the danger border; selected and highlighted gives the selected border; the
    // accent border appears when highlighting stands alone. A failed bare message also gains a
    // translucent fill, where a bare one normally has none.
    const Case cases[] = {
        {"incoming alone", with([](auto &) {}), BubbleFill::incoming, {16, 16, 16, 4},
         BubbleBorder::none, 0, BubbleShadow::incoming, {10, 6, 10, 6}, 8, false},
        {"own joined both ways", with([](auto &i) { i.isMine = true; i.joinsPrevious = true; i.joinsNext = true; }),
         BubbleFill::own, {16, 4, 4, 16}, BubbleBorder::none, 0, BubbleShadow::none,
         {10, 6, 10, 6}, 2, false},
        {"incoming joined above", with([](auto &i) { i.joinsPrevious = true; }),
         BubbleFill::incoming, {4, 16, 16, 4}, BubbleBorder::none, 0, BubbleShadow::incoming,
         {10, 6, 10, 6}, 8, false},
        {"reply", with([](auto &i) { i.repliesToAnother = true; i.headerEmpty = false; }),
         BubbleFill::incoming, {16, 16, 16, 4}, BubbleBorder::none, 0, BubbleShadow::incoming,
         {10, 10, 10, 6}, 8, false},
        {"failed, selected and highlighted", with([](auto &i) { i.isMine = true; i.delivery = MessageDelivery::Failed; i.selected = true; i.highlighted = true; }),
         BubbleFill::own, {16, 16, 4, 16}, BubbleBorder::danger, 1, BubbleShadow::accentTint,
         {10, 6, 10, 6}, 8, false},
        {"selected and highlighted", with([](auto &i) { i.selected = true; i.highlighted = true; }),
         BubbleFill::incoming, {16, 16, 16, 4}, BubbleBorder::selected, 2,
         BubbleShadow::accentTint, {10, 6, 10, 6}, 8, false},
        {"highlighted", with([](auto &i) { i.highlighted = true; }), BubbleFill::incoming,
         {16, 16, 16, 4}, BubbleBorder::accent, 2, BubbleShadow::accentTint, {10, 6, 10, 6}, 8,
         false},
        {"bare", with([](auto &i) { i.chrome = C::bare; }), BubbleFill::none, {16, 16, 16, 4},
         BubbleBorder::none, 0, BubbleShadow::none, {6, 6, 6, 6}, 8, false},
        {"bare failed", with([](auto &i) { i.chrome = C::bare; i.isMine = true; i.delivery = MessageDelivery::Failed; }),
         BubbleFill::translucent, {16, 16, 4, 16}, BubbleBorder::danger, 1, BubbleShadow::none,
         {6, 6, 6, 6}, 8, false},
        {"owned surface", with([](auto &i) { i.chrome = C::ownedSurface; i.placement = P::overlay; }),
         BubbleFill::none, {16, 16, 16, 4}, BubbleBorder::none, 0, BubbleShadow::none,
         {0, 0, 0, 0}, 8, false},
        {"media only", with([](auto &i) { i.chrome = C::edgeToEdge; i.placement = P::overlay; i.isMedia = true; }),
         BubbleFill::none, {16, 16, 16, 4}, BubbleBorder::none, 0, BubbleShadow::incoming,
         {0, 0, 0, 0}, 8, true},
        {"media with a sender label", with([](auto &i) { i.chrome = C::edgeToEdge; i.placement = P::overlay; i.isMedia = true; i.headerEmpty = false; }),
         BubbleFill::incoming, {16, 16, 16, 4}, BubbleBorder::none, 0, BubbleShadow::incoming,
         {0, 0, 0, 0}, 8, false},
        {"media with a caption", with([](auto &i) { i.chrome = C::edgeToEdge; i.placement = P::belowCaption; i.isMedia = true; i.isMine = true; }),
         BubbleFill::own, {16, 16, 4, 16}, BubbleBorder::none, 0, BubbleShadow::none,
         {0, 0, 0, 0}, 8, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BubbleStyle s = bubbleStyleOf(c.in);
        EXPECT_EQ(s.fill, c.fill);
        EXPECT_EQ(s.corners, c.corners);
        EXPECT_EQ(s.border, c.border);
        EXPECT_EQ(s.borderWidth, c.borderWidth);
        EXPECT_EQ(s.shadow, c.shadow);
        EXPECT_EQ(s.insets, c.insets);
        EXPECT_EQ(s.bottomSpacing, c.bottomSpacing);
        EXPECT_EQ(s.mediaOnly, c.mediaOnly);
        // The default inputs leave the width at 420 for each chrome in the table; the touch screen
        // limit has its own test below.
        EXPECT_EQ(s.maxWidth, 420);
    }
}

// The steps share one set of inputs and change it as they go. The screen stays 400 wide to the
// end, so the last 420 is due to the pointer platform and not to a wider screen.
TEST(BubbleStyle, CapsInsetBubblesOnTouchScreensOnly)
{
    BubbleStyleInputs in;
    in.pointerPlatform = false;
    in.screenWidth = 400;
    // An inset bubble on a 400 wide touch screen gets 328, which is 82% of the screen.
    // Edge-to-edge content on the same screen keeps the full 420.
    EXPECT_DOUBLE_EQ(bubbleStyleOf(in).maxWidth, 328);
    in.chrome = MessageBubbleChrome::edgeToEdge;
    EXPECT_DOUBLE_EQ(bubbleStyleOf(in).maxWidth, 420);
    in.pointerPlatform = true;
    in.chrome = MessageBubbleChrome::inset;
    EXPECT_DOUBLE_EQ(bubbleStyleOf(in).maxWidth, 420);
}

// The text form puts the type's name before the value and a dot between them.
TEST(BubbleStyle, TextFormsNameTheType)
{
    EXPECT_EQ(toText(MessageBubbleChrome::edgeToEdge), "MessageBubbleChrome.edgeToEdge");
    EXPECT_EQ(toText(MessageMetadataPlacement::belowCaption),
              "MessageMetadataPlacement.belowCaption");
}

// The first row meets all the conditions, and each later row breaks exactly one: the delivery, the
// deletion time, the content type or the running deletion.
TEST(BubbleStyle, OnlyStoredLiveMessagesAreActionable)
{
    struct Case {
        const char *name;
        MessageDelivery delivery;
        bool deleted;
        bool tombstone;
        // Passed to the function beside the message, because a deletion still in progress is not
        // written in the message itself.
        bool deleting;
        bool actionable;
    };
    const Case cases[] = {
        {"stored", MessageDelivery::Stored, false, false, false, true},
        {"pending", MessageDelivery::Pending, false, false, false, false},
        {"failed", MessageDelivery::Failed, false, false, false, false},
        {"deleted", MessageDelivery::Stored, true, false, false, false},
        {"tombstone", MessageDelivery::Stored, false, true, false, false},
        {"being deleted", MessageDelivery::Stored, false, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The tombstone row sets no deletion time, so it shows that the content type is enough to
        // refuse the message.
        Message m = c.tombstone ? message("m1", "u2", kAt, Json{{"type", "tombstone"}, {"version", 1}})
                                : textMessage(QStringLiteral("Привет"));
        // Set after the message is built, so the row's delivery replaces whatever the helper gave
        // it.
        m.delivery = c.delivery;
        if (c.deleted)
            m.deletedAt = kAt;
        EXPECT_EQ(isActionableMessage(m, c.deleting), c.actionable);
    }
}

// Each row checks two things: which renderer answers and what it returns. They can vary
// separately: a lone emoji is still answered by the text renderer, but with the large emoji body
// and no inset bubble.
TEST(ContentRenderers, DispatchByContent)
{
    // One line is seven units with its line feed, so nine of them and the x make 64 units and ten
    // make 71. Both are far below the 200 unit limit, which leaves the line feeds alone to decide.
    // The closing x keeps the last line feed inside the text.
    const QString nineBreaks = QString(QStringLiteral("строка\n")).repeated(9) + QStringLiteral("x");
    const QString tenBreaks = QString(QStringLiteral("строка\n")).repeated(10) + QStringLiteral("x");
    struct Case {
        const char *name;
        Message message;
        // The collapsing limits shrink as the text grows. At scale 1 they are 200 units or 10 line
        // feeds, at scale 2 they are 100 units or 5 line feeds. The limit itself already
        // collapses: 200 units do, 199 do not.
        double scale;
        const char *renderer;
        MessageBodyKind body;
        MessageBubbleChrome chrome;
        MessageMetadataPlacement placement;
    };
    using C = MessageBubbleChrome;
    using P = MessageMetadataPlacement;
    // The message keeps its text content and gains a deletion time. The tombstone renderer must
    // still answer, or the deleted words would be shown.
    Message deleted = textMessage(QStringLiteral("было"));
    deleted.deletedAt = kAt;
    const Case cases[] = {
        {"tombstone without deletedAt",
         message("m1", "u2", kAt, Json{{"type", "tombstone"}, {"version", 1}, {"fallback", "x"}}), 1,
         "tombstone", MessageBodyKind::deletedPlaceholder, C::inset, P::embedded},
        {"deleted text", deleted, 1, "tombstone", MessageBodyKind::deletedPlaceholder, C::inset,
         P::embedded},
        {"unreadable attachment data",
         message("m1", "u2", kAt, Json{{"type", "image"}, {"version", 1}, {"data", {{"fileName", 5}}},
                                       {"fallback", "Фото"}}), 1,
         "fallback", MessageBodyKind::text, C::inset, P::embedded},
        {"one emoji", textMessage(QStringLiteral("👍")), 1, "text", MessageBodyKind::largeEmoji,
         C::bare, P::embedded},
        {"emoji and a word", textMessage(QStringLiteral("👍 ок")), 1, "text",
         MessageBodyKind::text, C::inset, P::embedded},
        {"199 units", textMessage(QString(199, QLatin1Char('a'))), 1, "text",
         MessageBodyKind::text, C::inset, P::embedded},
        {"200 units", textMessage(QString(200, QLatin1Char('a'))), 1, "collapsedText",
         MessageBodyKind::collapsedText, C::inset, P::embedded},
        {"9 line feeds", textMessage(nineBreaks), 1, "text", MessageBodyKind::text, C::inset,
         P::embedded},
        {"10 line feeds", textMessage(tenBreaks), 1, "collapsedText",
         MessageBodyKind::collapsedText, C::inset, P::embedded},
        {"scale 2: 100 units", textMessage(QString(100, QLatin1Char('a'))), 2, "collapsedText",
         MessageBodyKind::collapsedText, C::inset, P::embedded},
        {"scale 2: 99 units", textMessage(QString(99, QLatin1Char('a'))), 2, "text",
         MessageBodyKind::text, C::inset, P::embedded},
        {"scale 2: 5 line feeds", textMessage(QStringLiteral("a\nb\nc\nd\ne\nf")), 2,
         "collapsedText", MessageBodyKind::collapsedText, C::inset, P::embedded},
        {"snippet",
         message("m1", "u2", kAt, Json{{"type", "snippet"}, {"version", 1},
                                       {"data", {{"title", "main"}, {"language", "cpp"},
                                                 {"source", "int main() {}"}}}}), 1,
         "snippet", MessageBodyKind::snippet, C::inset, P::trailingRow},
        {"gif",
         message("m1", "u2", kAt, Json{{"type", "gif"}, {"version", 1},
                                       {"data", {{"mediaUrl", "https://media.example/a.gif"},
                                                 {"width", 480}, {"height", 270}}}}), 1,
         "gif", MessageBodyKind::gif, C::edgeToEdge, P::overlay},
        {"unknown kind", message("m1", "u2", kAt, Json{{"type", "poll"}, {"version", 1}, {"fallback", "Опрос"}}), 1,
         "fallback", MessageBodyKind::text, C::inset, P::embedded},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both calls get the row's scale; with different scales the name and the presentation
        // could come from different renderers.
        EXPECT_EQ(answering(c.message, c.scale), QString::fromLatin1(c.renderer));
        const MessageContentPresentation p = present(c.message, 1000, c.scale);
        EXPECT_EQ(p.body, c.body);
        EXPECT_EQ(p.chrome, c.chrome);
        EXPECT_EQ(p.placement, c.placement);
    }
    // The fallback shows the content's own fallback text.
    const MessageContentPresentation unreadable = present(cases[2].message);
    // cases[2] is the row whose file name is a number, so no attachment can be read from it. The
    // check depends on the order of the table: a row added above that one would change what is
    // tested here.
    EXPECT_EQ(unreadable.values.value("text").toString(), "Фото");
}

// prepending returns a new registry. defaults() hands out a reference, so adding to it in place
// would change the renderers for its other users as well.
TEST(ContentRenderers, PrependingLeavesTheReceiverAlone)
{
    const MessageContentRendererRegistry &defaults = MessageContentRendererRegistry::defaults();
    const auto front = defaults.prepending({std::make_shared<CollapsedTextContentRenderer>()});
    // Counted after the call to prepending, so a registry that had grown in place would show 7
    // here.
    ASSERT_EQ(defaults.renderers().size(), 6u);
    ASSERT_EQ(front.renderers().size(), 7u);
    QStringList names;
    for (const auto &r : front.renderers())
        names << r->name();
    // The added renderer comes first and the defaults keep their order behind it, with text last.
    // A new default renderer has to be entered both here and in the two counts.
    EXPECT_EQ(names, (QStringList{"collapsedText", "tombstone", "attachment", "gif", "snippet",
                                  "gazeboInvitation", "text"}));
}

// Sizes keep the proportions of the source. A gif is fitted into a square of 262.5: 480 x 270 gets
// the full width and 262.5 * 270 / 480 = 147.65625 of height, while 100 x 400 gets the full height
// and 262.5 * 100 / 400 = 65.625 of width.
TEST(ContentRenderers, SizeMediaAndGifs)
{
    struct Case {
        const char *name;
        Json content;
        // Matters for the picture rows: the same 100 x 50 picture is 300.3 wide in a 1000 wide
        // window and 231 in one of 480. Its height stays half the width, and in both windows it is
        // drawn larger than its own size.
        double windowWidth;
        double width;
        double height;
    };
    const auto image = [](int w, int h, const char *mime) {
        return Json{{"type", "image"},
                    {"version", 1},
                    {"data", {{"attachmentId", "a1"}, {"fileName", "p.png"}, {"mimeType", mime},
                              {"byteSize", 10}, {"url", "https://files.example/a1"},
                              {"width", w}, {"height", h}, {"status", "ready"}}}};
    };
    const auto gif = [](int w, int h) {
        return Json{{"type", "gif"},
                    {"version", 1},
                    {"data", {{"mediaUrl", "https://media.example/a.gif"}, {"width", w}, {"height", h}}}};
    };
    const Case cases[] = {
        {"picture 100 x 50", image(100, 50, "image/png"), 1000, 300.3, 150.15},
        {"picture in a narrow window", image(100, 50, "image/png"), 480, 231, 115.5},
        {"gif 480 x 270", gif(480, 270), 1000, 262.5, 147.65625},
        {"gif 100 x 400", gif(100, 400), 1000, 65.625, 262.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MessageContentPresentation p = present(message("m1", "u2", kAt, c.content), c.windowWidth);
        // The width is optional and is dereferenced on the next line, so the test must stop if it
        // is missing.
        ASSERT_TRUE(p.mediaWidth);
        EXPECT_NEAR(*p.mediaWidth, c.width, 1e-9);
        // The two bodies store their height under different keys, "height" for a gif and
        // "mediaHeight" for an attachment. Reading the wrong one would give 0.
        const double height = p.body == MessageBodyKind::gif
                                  ? p.values.value("height").toDouble()
                                  : p.values.value("mediaHeight").toDouble();
        EXPECT_NEAR(height, c.height, 1e-9);
        EXPECT_TRUE(p.isMedia);
    }
}

TEST(ContentRenderers, AttachmentsFrameByKindAndCaption)
{
    // Builds an attachment without stored dimensions. The content type is picked by the first
    // letter of the mime type, which is enough to tell application/pdf from image/png, the two
    // values used here.
    const auto attachment = [](const char *mime, bool caption) {
        Json data{{"attachmentId", "a1"}, {"fileName", "f"}, {"mimeType", mime}, {"byteSize", 10},
                  {"url", "https://files.example/a1"}, {"status", "ready"}};
        if (caption)
            data["caption"] = {{"text", "Подпись"}};
        return message("m1", "u2", kAt, Json{{"type", mime[0] == 'a' ? "file" : "image"}, {"version", 1}, {"data", data}});
    };
    struct Case {
        const char *name;
        Message m;
        MessageBubbleChrome chrome;
        MessageMetadataPlacement placement;
        // Follows the caption for both kinds. The placement does so for the picture alone, which
        // moves its metadata from the overlay to below the caption; the pdf keeps a trailing row
        // either way.
        bool secondary;
    };
    const Case cases[] = {
        {"picture", attachment("image/png", false), MessageBubbleChrome::edgeToEdge,
         MessageMetadataPlacement::overlay, false},
        {"picture with caption", attachment("image/png", true), MessageBubbleChrome::edgeToEdge,
         MessageMetadataPlacement::belowCaption, true},
        {"pdf", attachment("application/pdf", false), MessageBubbleChrome::inset,
         MessageMetadataPlacement::trailingRow, false},
        {"pdf with caption", attachment("application/pdf", true), MessageBubbleChrome::inset,
         MessageMetadataPlacement::trailingRow, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MessageContentPresentation p = present(c.m);
        EXPECT_EQ(p.body, MessageBodyKind::attachment);
        EXPECT_EQ(p.chrome, c.chrome);
        EXPECT_EQ(p.placement, c.placement);
        EXPECT_EQ(p.hasSecondary, c.secondary);
    }
}

// A refused address does not change the kind of the message: it is still drawn as a gif, with an
// empty source. That keeps the message in place while nothing is loaded from the address.
TEST(ContentRenderers, RefuseImageAddressesThatAreNotWebAddresses)
{
    // The list covers local files, bundled resources, network shares, other schemes and an address
    // without a scheme. The https entry has an accepted scheme but no host, so looking at the
    // scheme alone would not be enough.
    for (const char *address : {"file:///etc/passwd", "qrc:/Quillora/icon.png", "\\\\host\\share\\a.gif",
                                "//host/share/a.gif", "ftp://host/a.gif", "data:image/png;base64,AA",
                                "https:///nohost.gif", "javascript:alert(1)"}) {
        SCOPED_TRACE(address);
        const Message m = message("m1", "u2", kAt,
                                  Json{{"type", "gif"}, {"version", 1},
                                       {"data", {{"mediaUrl", address}, {"width", 10}, {"height", 10}}}});
        const MessageContentPresentation p = present(m);
        ASSERT_EQ(p.body, MessageBodyKind::gif);
        EXPECT_EQ(p.values.value("source").toString(), QString());
    }
    // The same content with a web address keeps its source unchanged. This shows that the empty
    // results above come from the addresses and not from the shape of the message.
    const Message ok = message("m1", "u2", kAt,
                               Json{{"type", "gif"}, {"version", 1},
                                    {"data", {{"mediaUrl", "https://media.example/a.gif"}, {"width", 10}, {"height", 10}}}});
    EXPECT_EQ(present(ok).values.value("source").toString(), "https://media.example/a.gif");
}

TEST(ContentRenderers, LinkCardJoinsItsLabelAndChecksItsPicture)
{
    struct Case {
        const char *name;
        Json preview;
        // The non-empty parts are joined with a full stop and a space. When site name, title and
        // description are all empty, the host stands in for them without its www prefix.
        const char *label;
        // The picture's address goes through the same kind of check as a gif's. A file address
        // leaves this empty, yet the card itself is still shown.
        const char *image;
    };
    // The preview's range counts characters, not UTF-8 bytes. The first word and its space take 7,
    // so the link starts at 7; it is 25 long and ends before 32. In bytes the Cyrillic word alone
    // would take 12.
    const char *text = "Смотри https://www.example.com/a и всё";
    const Case cases[] = {
        {"full", {{"url", "https://www.example.com/a"}, {"start", 7}, {"end", 32}, {"siteName", "Пример"},
                  {"title", "Заголовок"}, {"description", "Описание"},
                  {"image", {{"url", "https://img.example/p.png"}, {"width", 1200}, {"height", 600}}}},
         "Пример. Заголовок. Описание", "https://img.example/p.png"},
        {"host only", {{"url", "https://www.example.com/a"}, {"start", 7}, {"end", 32}, {"siteName", ""},
                       {"title", ""}, {"description", ""},
                       {"image", {{"url", "file:///etc/hosts"}, {"width", 10}, {"height", 10}}}},
         "example.com", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Message m = message("m1", "u2", kAt,
                                  Json{{"type", "text"}, {"version", 1},
                                       {"data", {{"text", text},
                                                 {"annotations", {{"version", 1}, {"linkPreview", c.preview}}}}}});
        const MessageContentPresentation p = present(m);
        // Without this stop, a missing card would read as an empty map and fail on each value
        // below instead of on its real cause.
        ASSERT_TRUE(p.values.contains("linkCard"));
        const QVariantMap card = p.values.value("linkCard").toMap();
        EXPECT_EQ(card.value("label").toString(), QString::fromUtf8(c.label));
        EXPECT_EQ(card.value("imageSource").toString(), QString::fromUtf8(c.image));
        // The link splits the text into three runs: the words before it, the link itself and the
        // words after it. Counted from 0, the link is run 1.
        EXPECT_EQ(card.value("anchor").toString(), "run:1");
    }
}

// Deletion outranks the rest: the name and the old preview are both dropped, so the quote cannot
// show text that was removed. Without a preview, the name is kept if there is one and the text
// says that the message is unavailable.
TEST(ReplyQuote, StatesOfTheSnapshot)
{
    struct Case {
        const char *name;
        std::optional<QString> sender;
        // An absent value and an empty string are different inputs with the same outcome; the rows
        // for a missing snapshot and for a missing preview cover one each.
        std::optional<QString> preview;
        bool deleted;
        ReplyQuoteState state;
    };
    const Case cases[] = {
        {"available", QStringLiteral("Вера"), QStringLiteral("Привет"), false,
         {QStringLiteral("Вера"), QStringLiteral("Привет"), true, true, false}},
        {"name without preview", QStringLiteral("Вера"), QString(), false,
         {QStringLiteral("Вера"), QStringLiteral("Сообщение недоступно"), false, false, true}},
        {"no snapshot", std::nullopt, std::nullopt, false,
         {QString(), QStringLiteral("Сообщение недоступно"), false, false, true}},
        {"deleted", QStringLiteral("Вера"), QStringLiteral("было"), true,
         {QString(), QStringLiteral("Сообщение удалено"), false, true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replyQuoteState(c.sender, c.preview, c.deleted), c.state);
    }
    const std::optional<MessageReply> reply = MessageReply::tryFrom(
        Json{{"messageId", "m0"}, {"snapshot", {{"senderName", "Вера"}, {"contentType", "tombstone"}, {"preview", "x"}}}});
    // The reply is dereferenced below, so a failed parse must end the test here.
    ASSERT_TRUE(reply);
    // The snapshot carries no deletion flag of its own. Its tombstone content type is what marks
    // the message as deleted, and the preview "x" is not shown.
    EXPECT_EQ(replyQuoteStateOf(*reply).text, "Сообщение удалено");
}

} // namespace
} // namespace quillora::test
