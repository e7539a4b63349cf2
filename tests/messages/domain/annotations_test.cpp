/*
 * Checks how links, mentions and link previews are located in message text, and how their JSON
 * annotations are read and written. The common thread is the span: start and end are UTF-16
 * offsets into a QString, end exclusive, so an emoji such as 👋 takes two units. Link tests run
 * findLinks over raw text, while mention and preview tests pass a parsed annotation beside the
 * text it describes and expect nothing back when the two disagree. Rows of the tables are
 * independent of each other, and SCOPED_TRACE names the failing one.
 */
#include "features/messages/domain/link_finder.h"
#include "features/messages/domain/mention_candidate.h"
#include "features/messages/domain/message_annotations.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Expected span of one link, end exclusive. An empty url means that the row checks the offsets
// only.
struct Link {
    qsizetype start;
    qsizetype end;
    const char *url;
};

MessageContent textContent(const QString &text, const char *annotations)
{
    return MessageContent::text(text, parseJson(annotations));
}

} // namespace

TEST(FindLinks, CandidatesTrimmingAndOffsets)
{
    // An empty links list is a real expectation: the text must yield no link at all.
    struct Case {
        const char *name;
        const char *text;
        std::vector<Link> links;
    };
    const Case cases[] = {
        {"plain", "see https://example.com now", {{4, 23, "https://example.com"}}},
        {"after emoji and Cyrillic", "Смотри 👉 https://пример.рф/путь", {{10, 32, ""}}},
        {"balanced parentheses kept, outer dropped",
         "(see https://en.wikipedia.org/wiki/Foo_(bar)).",
         {{5, 44, "https://en.wikipedia.org/wiki/Foo_(bar)"}}},
        {"www gets https for parsing only", "Go to WWW.Example.com/a, ok",
         {{6, 23, "https://www.example.com/a"}}},
        {"trailing punctuation", "http://a.io/x?!;:'", {{0, 13, "http://a.io/x"}}},
        {"unbalanced bracket dropped", "[https://a.io/b]", {{1, 15, "https://a.io/b"}}},
        {"stops at angle brackets and quotes", "<https://a.io>«https://b.io»\"https://c.io\"",
         {{1, 13, "https://a.io"}, {15, 27, "https://b.io"}, {29, 41, "https://c.io"}}},
        {"host without a dot", "http://localhost:8080/x", {}},
        {"after @", "mail @https://a.io", {}},
        {"after slash", "path/www.a.io", {}},
        {"after ASCII letter", "xhttps://a.io", {}},
        {"after Cyrillic letter is fine", "яhttps://a.io", {{1, 13, "https://a.io"}}},
        {"prefix alone", "https:// and www. and http://.", {}},
        {"ftp is not matched", "ftp://files.example.com", {}},
        {"two links", "https://a.io\u00A0www.b.io", {{0, 12, "https://a.io"}, {13, 21, "https://www.b.io"}}},
        {"a run of closers", "https://a.bc/x)]})))]]}}.", {{0, 14, "https://a.bc/x"}}},
        {"closers kept up to the openers", "https://a.bc/(a(b)c)))", {{0, 20, "https://a.bc/(a(b)c)"}}},
        {"a closer of each kind", "https://a.bc/[x]{y}(z))]}", {{0, 22, "https://a.bc/[x]%7By%7D(z)"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.text);
        const auto found = findLinks(text);
        // ASSERT rather than EXPECT, because the loop below indexes c.links by positions in found
        // and would run past its end if more links were found than expected.
        ASSERT_EQ(found.size(), static_cast<qsizetype>(c.links.size()));
        for (qsizetype i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].start, c.links[i].start);
            EXPECT_EQ(found[i].end, c.links[i].end);
            // The row with the Cyrillic host leaves url empty; its host is compared separately
            // after the loop.
            if (*c.links[i].url) {
                EXPECT_EQ(found[i].uri.toString(), QString::fromUtf8(c.links[i].url));
            }
        }
    }
    // "Смотри 👉 " is 6 + 1 + 2 + 1 = 10 units and the address is 22, which gives 10..32. Counting
    // code points would start the link at 9.
    const auto cyrillic = findLinks(QString::fromUtf8("Смотри 👉 https://пример.рф/путь"));
    ASSERT_EQ(cyrillic.size(), 1);
    EXPECT_EQ(cyrillic[0].uri.host(), QString::fromUtf8("пример.рф"));
    // mid() without a length returns the rest of the string, which equals the link only because
    // the link closes this text.
    EXPECT_EQ(QString::fromUtf8("Смотри 👉 https://пример.рф/путь").mid(cyrillic[0].start),
              QString::fromUtf8("https://пример.рф/путь"));
    EXPECT_EQ(cyrillic[0].toString(), QStringLiteral("LinkSpan(10..32 → ") + cyrillic[0].uri.toString() + ")");
}

// One bad entry voids the whole list: callers get every mention or none, so a broken annotation
// can't leave half of the names marked.
TEST(Mentions, ReadAllOrNothingWithUtf16Offsets)
{
    // "Привет 👋 " is 10 UTF-16 units, so "@anna" spans 10..15.
    const QString text = QString::fromUtf8("Привет 👋 @anna и @Борис!");
    struct Case {
        const char *name;
        const char *annotations;
        QList<MentionSpan> spans;
    };
    // The text is 25 units long, so an end of 26 is out of range and also discards the valid
    // 10..15 before it. Spans may touch (15 and 15) but not overlap (0..5 and 3..8). Without a
    // displayName the name comes from the text less its first unit, "@anna" giving "anna", except
    // that a span of one unit keeps its "@". Offsets must be JSON integers: 10.0 is refused
    // although its value is whole.
    const Case cases[] = {
        {"two mentions, names from text and member",
         R"({"version":1,"mentions":[{"userId":"u1","start":10,"end":15},{"userId":"u2","start":18,"end":24,"displayName":"Борис Б."}]})",
         {{"u1", 10, 15, "anna"}, {"u2", 18, 24, QString::fromUtf8("Борис Б.")}}},
        {"one-unit span keeps itself",
         R"({"version":1,"mentions":[{"userId":"u1","start":10,"end":11}]})", {{"u1", 10, 11, "@"}}},
        {"touching spans are fine",
         R"({"version":1,"mentions":[{"userId":"u1","start":10,"end":15},{"userId":"u2","start":15,"end":17}]})",
         {{"u1", 10, 15, "anna"}, {"u2", 15, 17, QString::fromUtf8("и")}}},
        {"overlap empties all",
         R"({"version":1,"mentions":[{"userId":"u1","start":0,"end":5},{"userId":"u2","start":3,"end":8}]})", {}},
        {"end beyond text",
         R"({"version":1,"mentions":[{"userId":"u1","start":10,"end":15},{"userId":"u2","start":18,"end":26}]})", {}},
        {"empty span", R"({"version":1,"mentions":[{"userId":"u1","start":3,"end":3}]})", {}},
        {"empty user", R"({"version":1,"mentions":[{"userId":"","start":10,"end":15}]})", {}},
        {"real offsets", R"({"version":1,"mentions":[{"userId":"u1","start":10.0,"end":15}]})", {}},
        {"not an object entry", R"({"version":1,"mentions":[{"userId":"u1","start":10,"end":15},7]})", {}},
        {"version 2", R"({"version":2,"mentions":[{"userId":"u1","start":10,"end":15}]})", {}},
        {"no version", R"({"mentions":[{"userId":"u1","start":10,"end":15}]})", {}},
        {"mentions not a list", R"({"version":1,"mentions":{}})", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Json annotations = parseJson(c.annotations);
        // The direct reader and the one that starts from a MessageContent must agree on each row,
        // rejected ones included.
        EXPECT_EQ(mentionsIn(text, &annotations), c.spans);
        EXPECT_EQ(mentionsOf(MessageContent::text(text, annotations)), c.spans);
    }
    EXPECT_EQ(text.mid(10, 5), "@anna");
    EXPECT_EQ(text.mid(18, 6), QString::fromUtf8("@Борис"));

    // Only plain text has mentions.
    auto v2 = textContent(text, R"({"version":1,"mentions":[{"userId":"u1","start":10,"end":15}]})");
    // The annotation is one that the table accepts, so the raised content version alone makes the
    // result empty.
    v2.version = 2;
    EXPECT_TRUE(mentionsOf(v2).isEmpty());
    const Json number = 5;
    const Json annotations = parseJson(R"({"version":1,"mentions":[]})");
    EXPECT_TRUE(mentionsIn(&number, &annotations).isEmpty());
    EXPECT_EQ(MentionSpan({"u1", 10, 15, "anna"}).toString(), "MentionSpan(@anna → u1, 10..15)");
}

// Output is compared as compact JSON text, so the order of the members is part of the expectation,
// not just their values.
TEST(Annotations, PayloadsAndSuppression)
{
    const QList<MentionSpan> spans{{"u1", 0, 5, "anna"}, {"u2", 6, 10, "bob"}};
    EXPECT_FALSE(mentionAnnotationsPayload({}));
    // The payload form leaves displayName out, while the local form below keeps it. An empty span
    // list produces no annotation object instead of one with an empty list.
    EXPECT_EQ(writeCompact(*mentionAnnotationsPayload(spans)),
              R"({"version":1,"mentions":[{"userId":"u1","start":0,"end":5},{"userId":"u2","start":6,"end":10}]})");
    EXPECT_EQ(writeCompact(*mentionAnnotationsLocal(spans)),
              R"({"version":1,"mentions":[{"userId":"u1","start":0,"end":5,"displayName":"anna"},{"userId":"u2","start":6,"end":10,"displayName":"bob"}]})");

    // Suppression can start from no annotation, and then creates the version member itself.
    // Passing false with nothing to start from stays empty, so no bare {"version":1} appears.
    EXPECT_EQ(writeCompact(*withLinkPreviewSuppressed(std::nullopt, true)),
              R"({"version":1,"suppressLinkPreview":true})");
    EXPECT_FALSE(withLinkPreviewSuppressed(std::nullopt, false));
    // The flag is added after the existing mentions, which must survive unchanged.
    const auto withMentions = withLinkPreviewSuppressed(mentionAnnotationsPayload(spans), true);
    EXPECT_EQ(writeCompact(*withMentions),
              R"({"version":1,"mentions":[{"userId":"u1","start":0,"end":5},{"userId":"u2","start":6,"end":10}],"suppressLinkPreview":true})");
    EXPECT_EQ(withLinkPreviewSuppressed(mentionAnnotationsPayload(spans), false),
              mentionAnnotationsPayload(spans));

    EXPECT_TRUE(linkPreviewSuppressedIn(&*withMentions));
    // Only a JSON boolean can switch the preview off; the string "true" does not count, and
    // neither does a null pointer.
    const Json notTrue = parseJson(R"({"suppressLinkPreview":"true"})");
    EXPECT_FALSE(linkPreviewSuppressedIn(&notTrue));
    EXPECT_FALSE(linkPreviewSuppressedIn(nullptr));
}

// A preview is accepted only if its start and end coincide with a link that the text really holds.
// The link here has 23 units, so from 9 it ends at 32, before the comma.
TEST(LinkPreviews, AnnotationMustMatchALinkOfTheText)
{
    // "Глянь 🔥 " is 9 units: the link spans 9..28.
    const QString text = QString::fromUtf8("Глянь 🔥 https://www.example.com, круто");
    // The extra text lands inside the linkPreview object right after end, so it has to bring its
    // own leading comma. Chained arg() calls fill the lowest remaining marker each time, so a url
    // containing something like "%2" would be hit by the next call.
    const auto annotation = [](const char *url, int start, int end, const char *extra = "") {
        return parseJson(QStringLiteral(R"({"version":1,"linkPreview":{"url":"%1","start":%2,"end":%3%4}})")
                             .arg(QString::fromUtf8(url))
                             .arg(start)
                             .arg(end)
                             .arg(QString::fromUtf8(extra))
                             .toUtf8());
    };
    const Json good = annotation(
        "https://www.example.com/", 9, 32,
        R"(,"siteName":"","title":"Example","description":5,"image":{"url":"https://i/x.png","width":640,"height":320})");
    const auto preview = linkPreviewIn(text, &good);
    ASSERT_TRUE(preview);
    EXPECT_EQ(text.mid(9, 23), "https://www.example.com");
    EXPECT_EQ(preview->start, 9);
    EXPECT_EQ(preview->end, 32);
    EXPECT_EQ(preview->title, "Example");
    EXPECT_EQ(preview->description, "");
    EXPECT_EQ(preview->host(), "example.com");
    EXPECT_EQ(preview->sourceLabel(), "example.com");
    EXPECT_EQ(preview->image, (LinkPreviewImage{"https://i/x.png", 640, 320}));
    EXPECT_EQ(preview->toString(), "LinkPreview(example.com, 9..32 → https://www.example.com/)");
    EXPECT_EQ(linkPreviewOf(MessageContent::text(text, good)), preview);

    struct Case {
        const char *name;
        Json annotations;
    };
    // In the first row the end of 33 takes in the comma, and in the second 0..5 covers "Глянь",
    // which is no link. The real start 9.0 is refused as in mentions.
    const Case rejected[] = {
        {"span off by one", annotation("https://www.example.com", 9, 33)},
        {"span not a link", annotation("https://www.example.com", 0, 5)},
        {"ftp url", annotation("ftp://www.example.com", 9, 32)},
        {"empty url", annotation("", 9, 32)},
        {"no host", annotation("https://", 9, 32)},
        {"version 2", parseJson(R"({"version":2,"linkPreview":{"url":"https://www.example.com","start":9,"end":32}})")},
        {"real start", parseJson(R"({"version":1,"linkPreview":{"url":"https://www.example.com","start":9.0,"end":32}})")},
    };
    for (const auto &c : rejected) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(linkPreviewIn(text, &c.annotations));
    }
    // A width of 0 costs the preview its image only; the rest stays usable. A siteName that isn't
    // empty takes precedence over the host as label.
    const Json badImage = annotation("https://www.example.com", 9, 32,
                                     R"(,"siteName":"Ex","image":{"url":"u","width":0,"height":1})");
    ASSERT_TRUE(linkPreviewIn(text, &badImage));
    EXPECT_FALSE(linkPreviewIn(text, &badImage)->image);
    EXPECT_EQ(linkPreviewIn(text, &badImage)->sourceLabel(), "Ex");
}

TEST(LinkPreviews, Metadata)
{
    // The label is compared only when metadata is expected, so rejected rows leave it empty.
    struct Case {
        const char *json;
        bool present;
        const char *label;
    };
    const Case cases[] = {
        {R"({"url":"https://www.news.ru/a","title":"T"})", true, "news.ru"},
        {R"({"url":"http://x.io","siteName":"X"})", true, "X"},
        {R"({"url":"ftp://x.io"})", false, ""},
        {R"({"url":"x.io"})", false, ""},
        {R"({"url":""})", false, ""},
        {R"({"title":"no url"})", false, ""},
        {R"("https://x.io")", false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto metadata = LinkPreviewMetadata::fromData(parseJson(c.json));
        ASSERT_EQ(metadata.has_value(), c.present);
        if (metadata) {
            EXPECT_EQ(metadata->sourceLabel(), c.label);
        }
    }
}

TEST(MentionCandidates, Initials)
{
    struct Case {
        const char *title;
        const char *initials;
    };
    // Two parts give their first letters, "anna.smith" becoming "AS", and a single part gives its
    // first two characters, "bob" becoming "BO". Parts after the second are ignored, so "mary-jane
    // watson" is "MJ". Titles with nothing but separators or blanks fall back to "@". A thumb with
    // its skin tone counts as one character and must not be split.
    const Case cases[] = {
        {"anna.smith", "AS"}, {"bob", "BO"},       {"@", "@"},          {"  ", "@"},
        {"Иван Петров", "ИП"}, {"-_.", "@"},        {"ёж", "ЁЖ"},        {"a", "A"},
        {"👍🏽x", "👍🏽X"},     {"mary-jane watson", "MJ"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(MentionCandidate({"id", QString::fromUtf8(c.title), std::nullopt}).initials(),
                  QString::fromUtf8(c.initials));
    }
}
