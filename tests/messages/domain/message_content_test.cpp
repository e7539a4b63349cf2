/*
 * Checks MessageContent from three sides: the predicates that sort it by type and version, the
 * builders that write outgoing data and fallback text, and the typed views that read caption,
 * snippet and GIF back. Version and type act as a gate throughout, since a view or display text
 * opens only for a combination this client understands, and otherwise the fallback is shown or the
 * view is empty. The closing test turns system events into Russian notice texts. Two local helpers
 * build the inputs, one an attachment and the other a message made from raw event data.
 */
#include "features/messages/domain/message.h"
#include "features/messages/domain/message_content.h"
#include "features/messages/domain/system_notice.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// The optional members (preview, size, duration, local locator) are left unset here, which the
// exact JSON comparison of the minimal attachment relies on.
Attachment attachment(const char *mime, const char *name)
{
    Attachment a;
    a.id = "a1";
    a.fileName = QString::fromUtf8(name);
    a.mimeType = QString::fromLatin1(mime);
    a.byteSize = 2048;
    a.downloadUrl = "/v1/attachments/a1/download";
    a.previewStatus = PreviewStatus::pending;
    a.scanStatus = ScanStatus::ready;
    return a;
}

// Type and sender can be overridden so that the rule for what counts as a system message can be
// tested from both sides. The data argument must be a complete JSON object.
Message systemMessage(const char *data, const char *type = "system", const char *senderId = "")
{
    Json json = Json::object();
    json["id"] = "m";
    json["chatId"] = "c";
    json["senderId"] = senderId;
    json["content"] = Json::object();
    json["content"]["type"] = type;
    json["content"]["data"] = parseJson(data);
    return Message::fromJson(json);
}

} // namespace

TEST(MessageContentKinds, Predicates)
{
    struct Case {
        const char *type;
        qint64 version;
        bool plain, snippet, attachment, system, tombstone;
    };
    // Text and snippet are recognized in version 1 only. Attachments go up to version 2, the form
    // with a caption, and version 3 is refused. System and tombstone hold for the high versions
    // tried here, so a newer version can't turn such a message into an unknown one.
    const Case cases[] = {
        {"text", 1, true, false, false, false, false},
        {"text", 2, false, false, false, false, false},
        {"snippet", 1, false, true, false, false, false},
        {"snippet", 2, false, false, false, false, false},
        {"image", 1, false, false, true, false, false},
        {"video", 2, false, false, true, false, false},
        {"file", 3, false, false, false, false, false},
        {"system", 7, false, false, false, true, false},
        {"tombstone", 4, false, false, false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " v" + std::to_string(c.version));
        // Fields are set directly, so the predicates see nothing but type and version, with no
        // data that could influence them.
        MessageContent content;
        content.type = QString::fromLatin1(c.type);
        content.version = c.version;
        EXPECT_EQ(content.isPlainText(), c.plain);
        EXPECT_EQ(content.isSnippet(), c.snippet);
        EXPECT_EQ(content.isAttachment(), c.attachment);
        EXPECT_EQ(content.isSystem(), c.system);
        EXPECT_EQ(content.isTombstone(), c.tombstone);
    }
}

TEST(MessageContentKinds, DisplayFallsBackWhereItShould)
{
    struct Case {
        const char *json;
        const char *display;
    };
    // The text in data is shown only for version 1 text that is a string and not empty; other rows
    // show the fallback. A missing version reads as 1, as the first row shows. A null fallback
    // gives an empty string, and data that isn't an object does no harm to reading.
    const Case cases[] = {
        {R"({"type":"text","data":{"text":"Привет"},"fallback":"fb"})", "Привет"},
        {R"({"type":"text","data":{"text":""},"fallback":"fb"})", "fb"},
        {R"({"type":"text","data":{"text":5},"fallback":"fb"})", "fb"},
        {R"({"type":"text","version":2,"data":{"text":"new kind"},"fallback":"fb"})", "fb"},
        {R"({"type":"image","data":{"text":"x"},"fallback":"Photo"})", "Photo"},
        {R"({"type":"text","data":"junk","fallback":null})", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(MessageContent::fromJson(parseJson(c.json)).display(), QString::fromUtf8(c.display));
    }
}

TEST(MessageContentBuilders, Attachments)
{
    // One row per combination of media type and caption, with the version and fallback that they
    // should lead to.
    struct Case {
        const char *name;
        const char *mime;
        const char *fileName;
        const char *caption;
        const char *type;
        qint64 version;
        const char *fallback;
        const char *captionText; // nullptr: no "caption" key
    };
    // The MIME type picks the content type, and anything other than image or video becomes a file,
    // whose fallback is its name instead of a fixed word. A caption is trimmed, raises the version
    // to 2 and is appended after " · ". One made of blanks, U+3000 included, counts as none and
    // keeps version 1.
    const Case cases[] = {
        {"captioned image", "image/png", "a.png", "  nice  ", "image", 2, "Photo · nice", "nice"},
        {"blank caption", "image/jpeg", "a.jpg", " \u3000 ", "image", 1, "Photo", nullptr},
        {"video", "video/mp4", "clip.mp4", "", "video", 1, "Video", nullptr},
        {"pdf", "application/pdf", "report.pdf", "", "file", 1, "report.pdf", nullptr},
        {"captioned file", "text/plain", "notes.txt", "read me", "file", 2,
         "notes.txt · read me", "read me"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto content = MessageContent::fromAttachment(
            attachment(c.mime, c.fileName), QString::fromUtf8(c.caption));
        EXPECT_EQ(content.type, c.type);
        EXPECT_EQ(content.version, c.version);
        EXPECT_EQ(content.fallback, QString::fromUtf8(c.fallback));
        EXPECT_TRUE(content.isAttachment());
        if (c.captionText) {
            // Stops here if there is no caption, since the next line dereferences it.
            ASSERT_TRUE(content.caption());
            EXPECT_EQ(content.caption()->text, c.captionText);
        } else {
            // The key must be absent altogether, not present with an empty text.
            EXPECT_FALSE(content.data.contains("caption"));
            EXPECT_FALSE(content.caption());
        }
    }

    // Data members in their order; optional ones only when known or given.
    Attachment full = attachment("image/png", "p.png");
    full.previewUrl = "/p";
    full.width = 10;
    full.height = 20;
    full.durationMs = 30;
    full.localLocator = "/tmp/p.png";
    // The annotations belong to the caption and are nested in it, while the group id stands beside
    // it. The caption is trimmed from " hi " to "hi".
    const auto content = MessageContent::fromAttachment(full, " hi ", parseJson(R"({"version":1})"),
                                                        QStringLiteral("album"));
    EXPECT_EQ(writeCompact(content.data),
              R"({"attachmentId":"a1","fileName":"p.png","mimeType":"image/png","byteSize":2048,"url":"/v1/attachments/a1/download","previewUrl":"/p","previewStatus":"pending","scanStatus":"ready","width":10,"height":20,"durationMs":30,"localLocator":"/tmp/p.png","groupId":"album","caption":{"text":"hi","annotations":{"version":1}}})");
    EXPECT_EQ(content.groupId(), "album");
    // Unset optional members leave no key behind, not even one with null.
    EXPECT_EQ(writeCompact(MessageContent::fromAttachment(attachment("image/png", "p.png")).data),
              R"({"attachmentId":"a1","fileName":"p.png","mimeType":"image/png","byteSize":2048,"url":"/v1/attachments/a1/download","previewStatus":"pending","scanStatus":"ready"})");
}

TEST(MessageContentBuilders, TextGifAndSnippet)
{
    // Plain text is its own fallback, so a client that can't read the data still shows the same
    // words.
    EXPECT_EQ(writeCompact(MessageContent::text("Привет 👋").toJson()),
              R"({"type":"text","version":1,"data":{"text":"Привет 👋"},"fallback":"Привет 👋"})");
    // Only provider and asset id travel in data; the title serves as the fallback.
    EXPECT_EQ(writeCompact(MessageContent::gifSelection("as1", "Кот", "giphy").toJson()),
              R"({"type":"gif","version":1,"data":{"provider":"giphy","assetId":"as1"},"fallback":"Кот"})");

    // Title and language are trimmed and the language is lower-cased, but the source is kept
    // exactly, with its final newline, because whitespace is part of code.
    const auto snippet = MessageContent::fromSnippet({"  Build  ", "  SQL ", "select 1;\n"});
    EXPECT_EQ(writeCompact(snippet.data),
              R"({"title":"Build","language":"sql","source":"select 1;\n"})");
    EXPECT_EQ(snippet.fallback, "Build\nselect 1;\n");
    ASSERT_TRUE(snippet.snippet());
    EXPECT_EQ(snippet.snippet()->language, "sql");
}

TEST(MessageContentBuilders, SnippetFallbackCutsLinesAndCodePoints)
{
    const QString ell = QString(QChar(0x2026));
    struct Case {
        const char *name;
        QString source;
        QString fallback;
    };
    // 395 letters plus five pairs of newline and digit make 405 characters, long but under the
    // limit of 500, and exactly six lines, so nothing is cut.
    const QString sixLines400 = QString(395, QLatin1Char('x')) + "\n1\n2\n3\n4\n5";
    // Each 😀 is one code point but two UTF-16 units, so this string is 1002 units long. Cutting by
    // units would keep only 250 of them.
    const QString emoji501 = QString("😀").repeated(501);
    // At most six lines and 500 code points of the source are kept, and the title line counts
    // toward neither. An ellipsis is added only if something was cut. CRLF and a lone CR count as
    // one break and come out as a newline. A final newline opens a seventh, empty line, so it does
    // trigger the ellipsis. An empty source leaves the title and its newline.
    const Case cases[] = {
        {"7 lines", "1\n2\n3\n4\n5\n6\n7", "T\n1\n2\n3\n4\n5\n6" + ell},
        {"6 lines", "1\r\n2\r3\n4\n5\n6", "T\n1\n2\n3\n4\n5\n6"},
        {"trailing break is a 7th line", "1\n2\n3\n4\n5\n6\n", "T\n1\n2\n3\n4\n5\n6" + ell},
        {"6 lines of 400 code points", sixLines400, "T\n" + sixLines400},
        {"501 astral code points", emoji501, "T\n" + QString("😀").repeated(500) + ell},
        {"500 code points", QString("😀").repeated(500), "T\n" + QString("😀").repeated(500)},
        {"empty", "", "T\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageContent::snippetFallback("T", c.source), c.fallback);
    }

    // The limit of 120 applies after trimming: 122 characters with a blank at each end still fit.
    EXPECT_TRUE(MessageContent::snippetTitleFits(" " + QString(120, 'a') + " "));
    EXPECT_FALSE(MessageContent::snippetTitleFits(QString(121, 'a')));
    // Unlike the fallback, titles are measured in UTF-16 units, so 61 emoji are already too long.
    EXPECT_FALSE(MessageContent::snippetTitleFits(QString("😀").repeated(61))); // 122 units

    // The language may not be empty, and in the next check a missing source is refused as well.
    EXPECT_FALSE(CodeSnippet::tryFrom(parseJson(R"({"title":"t","language":"","source":"s"})")));
    EXPECT_FALSE(CodeSnippet::tryFrom(parseJson(R"({"title":"t","language":"go"})")));
    EXPECT_EQ(CodeSnippet::tryFrom(parseJson(R"({"title":"t","language":"go","source":"s"})")),
              (CodeSnippet{"t", "go", "s"}));
}

TEST(MessageContentViews, GifSnapshotAndCaption)
{
    const auto gif = MessageContent::fromJson(parseJson(
        R"({"type":"gif","data":{"provider":"p","assetId":"a","mediaUrl":"https://m/x.gif","width":200,"height":100,"previewUrl":null,"title":"Cat","attribution":{"label":"Powered"}},"fallback":"GIF"})"));
    ASSERT_TRUE(gif.gif());
    // A null previewUrl reads as empty, and the attribution is reduced to its label.
    EXPECT_EQ(*gif.gif(), (GifSnapshot{"a", "https://m/x.gif", 200, 100, "", "Cat", "Powered"}));
    EXPECT_EQ(gif.gif()->describe("GIF"), "Cat");

    struct Case {
        const char *data;
        bool present;
    };
    // Without a media address and a positive whole width and height there is nothing to lay out,
    // so these rows give no snapshot instead of an exception.
    const Case cases[] = {
        {R"({"mediaUrl":"u","width":0,"height":1})", false},
        {R"({"mediaUrl":"","width":1,"height":1})", false},
        {R"({"mediaUrl":"u","width":1.5,"height":1})", false},
        {R"({"mediaUrl":"u","width":1,"height":1})", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(GifSnapshot::fromData(parseJson(c.data)).has_value(), c.present);
    }
    // With no title to show, describe() returns the text passed in; with one, as above, it returns
    // the title.
    EXPECT_EQ(GifSnapshot::fromData(parseJson(R"({"mediaUrl":"u","width":1,"height":1})"))
                  ->describe("GIF"),
              "GIF");
    // Descriptive members of the wrong type throw, unlike a bad size or address, which only yields
    // no snapshot.
    for (const char *broken : {R"({"mediaUrl":"u","width":1,"height":1,"alt":1})",
                               R"({"mediaUrl":"u","width":1,"height":1,"provider":[]})",
                               R"({"mediaUrl":"u","width":1,"height":1,"attribution":{"label":2}})"}) {
        SCOPED_TRACE(broken);
        EXPECT_THROW(GifSnapshot::fromData(parseJson(broken)), TypeError);
    }
    // GIF views only for version 1.
    auto v2 = gif;
    v2.version = 2;
    EXPECT_FALSE(v2.gif());

    // A list is no valid annotation object, so it is dropped while the caption itself stays. An
    // empty groupId counts as no group.
    const auto captioned = MessageContent::fromJson(parseJson(
        R"({"type":"image","version":2,"data":{"caption":{"text":"hi","annotations":[]},"groupId":""}})"));
    ASSERT_TRUE(captioned.caption());
    EXPECT_FALSE(captioned.caption()->annotations);
    EXPECT_FALSE(captioned.groupId());
    // The data has a caption, but the type is text, and captions are read from attachments only.
    EXPECT_FALSE(MessageContent::fromJson(parseJson(R"({"type":"text","data":{"caption":{"text":"x"}}})"))
                     .caption());
}

TEST(SystemNotices, TextsTable)
{
    // A fragment without outer braces, to be joined with other members. The blanks around the name
    // are deliberate: notices must show "Ann".
    const char *ann = R"("actor":{"userId":"u1","displayName":" Ann "})";
    struct Case {
        std::string data;
        const char *notice; // nullptr: none
    };
    // Adds the outer braces only; the commas between members have to be in the pieces.
    const auto d = [](std::string body) { return "{" + body + "}"; };
    const std::string a = ann;
    // Adding oneself, with equal user ids, reads as joining, but two empty ids don't count as the
    // same person. An actor without a name becomes "Кто-то", whereas a missing or blank subject
    // gives no notice where the event needs one. A role other than admin or member gets a neutral
    // sentence without the actor, and a rename with an empty title omits the title. Unknown,
    // non-string or absent events give none.
    const Case cases[] = {
        {d(R"("event":"chat_created",)" + a), nullptr},
        {d(R"("event":"recording_summary_ready")"), "Итоги звонка готовы"},
        {d(R"("event":"member_added",)" + a + R"(,"subject":{"userId":"u1","displayName":"Ann"})"),
         "Ann присоединился(ась) к группе"},
        {d(R"("event":"member_added",)" + a + R"(,"subject":{"userId":"u2","displayName":"Bob"})"),
         "Ann добавил(а) Bob"},
        {d(R"("event":"member_added","subject":{"userId":"u2","displayName":"Bob"})"),
         "Кто-то добавил(а) Bob"},
        {d(R"("event":"member_added","actor":{"userId":"","displayName":"A"},"subject":{"userId":"","displayName":"B"})"),
         "A добавил(а) B"},
        {d(R"("event":"member_added",)" + a), nullptr},
        {d(R"("event":"member_added",)" + a + R"(,"subject":{"displayName":"  "})"), nullptr},
        {d(R"("event":"member_kicked",)" + a + R"(,"subject":{"displayName":"Bob"})"),
         "Ann исключил(а) Bob"},
        {d(R"("event":"member_kicked",)" + a), nullptr},
        {d(R"("event":"member_left",)" + a), "Ann вышел(ла) из группы"},
        {d(R"("event":"member_left","actor":{"displayName":""})"), "Кто-то вышел(ла) из группы"},
        {d(R"("event":"ownership_transferred",)" + a + R"(,"subject":{"displayName":"Bob"})"),
         "Ann передал(а) владение группой: Bob"},
        {d(R"("event":"ownership_transferred",)" + a), nullptr},
        {d(R"("event":"role_changed","role":"admin",)" + a + R"(,"subject":{"displayName":"Bob"})"),
         "Ann назначил(а) Bob администратором"},
        {d(R"("event":"role_changed","role":"member",)" + a + R"(,"subject":{"displayName":"Bob"})"),
         "Ann снял(а) с Bob права администратора"},
        {d(R"("event":"role_changed","role":"owner",)" + a + R"(,"subject":{"displayName":"Bob"})"),
         "Роль участника Bob изменена"},
        {d(R"("event":"role_changed","role":"admin",)" + a), nullptr},
        {d(R"("event":"chat_renamed","title":"Команда",)" + a),
         "Ann переименовал(а) группу в «Команда»"},
        {d(R"("event":"chat_renamed","title":"",)" + a), "Ann переименовал(а) группу"},
        {d(R"("event":"chat_description_changed",)" + a), "Ann изменил(а) описание группы"},
        {d(R"("event":"chat_avatar_changed",)" + a), "Ann изменил(а) фото группы"},
        {d(R"("event":"message_pinned",)" + a), "Ann закрепил(а) сообщение"},
        {d(R"("event":"message_unpinned",)" + a), "Ann открепил(а) сообщение"},
        {d(R"("event":"something_new",)" + a), nullptr},
        {d(R"("event":5,)" + a), nullptr},
        {d(a), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data);
        const auto notice = systemNoticeFor(systemMessage(c.data.c_str()));
        if (c.notice) {
            // Comparing the optional itself with the string also fails cleanly when no notice came
            // back.
            EXPECT_EQ(notice, QString::fromUtf8(c.notice));
        } else {
            EXPECT_FALSE(notice);
        }
    }

    // Only system messages have notices: type "system" or an empty sender id.
    EXPECT_EQ(systemNoticeFor(systemMessage(R"({"event":"member_left"})", "text", "")),
              "Кто-то вышел(ла) из группы");
    // The same event from a real sender with type text is an ordinary message and gets no notice.
    EXPECT_FALSE(systemNoticeFor(systemMessage(R"({"event":"member_left"})", "text", "u1")));
    EXPECT_EQ(systemNoticeFor(systemMessage(R"({"event":"member_left"})", "system", "u1")),
              "Кто-то вышел(ла) из группы");
    // An empty sender makes this a system message, but without an event there is still nothing to
    // say.
    EXPECT_FALSE(systemNoticeFor(systemMessage(R"({"text":"hi"})", "text", "")));
}
