/*
 * Tests the attachment value and its helpers: reading and writing JSON, deciding when an
 * attachment can be used, wording sizes and durations, and typing or blocking files by name. There
 * are two readers with different strictness. fromJson needs only an id and throws on bad input,
 * while tryFrom returns nothing when a required member is missing or malformed. For picked files,
 * the name gives the MIME type and the type decides blocking.
 */
#include "core/json/json.h"
#include "features/attachments/domain/attachment.h"
#include "features/attachments/domain/mime_type_of.h"
#include "features/attachments/domain/picked_file.h"
#include "features/attachments/domain/readable_format.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace std::chrono_literals;

TEST(AttachmentFromJson, DefaultsAndTheOneFormatFailure)
{
    // Only the id is required. The four states default to pending, so an attachment with missing
    // states does not count as ready.
    const Attachment bare = Attachment::fromJson(parseJson(R"({"id":"a1"})"));
    EXPECT_EQ(bare.id, "a1");
    EXPECT_EQ(bare.fileName, "");
    EXPECT_EQ(bare.mimeType, "application/octet-stream");
    EXPECT_EQ(bare.byteSize, 0);
    EXPECT_EQ(bare.downloadUrl, "");
    EXPECT_EQ(bare.status, UploadStatus::pending);
    EXPECT_EQ(bare.scanStatus, ScanStatus::pending);
    EXPECT_EQ(bare.previewStatus, PreviewStatus::pending);
    EXPECT_EQ(bare.playbackStatus, PreviewStatus::pending);

    // A missing, empty, numeric or null id and a document that is not an object must all end in
    // the same FormatException; another exception type would escape the catch and fail the test.
    for (const char *text : {R"({})", R"({"id":""})", R"({"id":7})", R"({"id":null})", "[]"}) {
        SCOPED_TRACE(text);
        try {
            Attachment::fromJson(parseJson(text));
            FAIL() << "accepted";
        } catch (const FormatException &e) {
            EXPECT_EQ(e.message(), "attachment without an id");
        }
    }

    // Present values of the wrong type are type errors; the state members read as texts.
    for (const char *member : {"fileName", "mimeType", "downloadUrl", "previewUrl"}) {
        Json json = parseJson(R"({"id":"a1"})");
        json[member] = 1;
        EXPECT_THROW(Attachment::fromJson(json), TypeError) << member;
    }
    // Numbers must be whole: both the text "1" and the fraction 1.5 are refused.
    for (const char *member : {"byteSize", "width", "height", "durationMs"}) {
        Json json = parseJson(R"({"id":"a1"})");
        json[member] = "1";
        EXPECT_THROW(Attachment::fromJson(json), TypeError) << member;
        json[member] = 1.5;
        EXPECT_THROW(Attachment::fromJson(json), TypeError) << member;
    }
    // State texts are matched case-sensitively, so "READY" is unknown, and the number 1 is no
    // text; both fall back to pending instead of throwing.
    const Attachment odd = Attachment::fromJson(parseJson(
        R"({"id":"a1","status":"READY","scanStatus":1,"previewStatus":"unsupported","playbackStatus":"failed"})"));
    EXPECT_EQ(odd.status, UploadStatus::pending);
    EXPECT_EQ(odd.scanStatus, ScanStatus::pending);
    EXPECT_EQ(odd.previewStatus, PreviewStatus::unsupported);
    EXPECT_EQ(odd.playbackStatus, PreviewStatus::failed);
}

TEST(AttachmentToJson, ThirteenMembersInOrderAndBack)
{
    // The byte size of 5000000000 does not fit in 32 bits, so a narrower field would show up here.
    // The unknown member "extra" is ignored and must not be written back.
    Attachment attachment = Attachment::fromJson(parseJson(
        R"({"id":"a1","fileName":"Отчёт.mp4","mimeType":"video/mp4","byteSize":5000000000,)"
        R"("downloadUrl":"/v1/attachments/a1/download","status":"ready","scanStatus":"failed",)"
        R"("previewUrl":"https://cdn/p.jpg","previewStatus":"ready","playbackStatus":"unsupported",)"
        R"("width":1920,"height":1080,"durationMs":65000,"extra":true})"));
    EXPECT_EQ(writeCompact(attachment.toJson()),
              R"({"id":"a1","fileName":"Отчёт.mp4","mimeType":"video/mp4","byteSize":5000000000,)"
              R"("downloadUrl":"/v1/attachments/a1/download","status":"ready","scanStatus":"failed",)"
              R"("previewUrl":"https://cdn/p.jpg","previewStatus":"ready","playbackStatus":"unsupported",)"
              R"("width":1920,"height":1080,"durationMs":65000})");
    // The local locator is not part of the written JSON, so the copy comes back without it. It is
    // put back by hand before the two are compared as whole values.
    attachment.localLocator = "/tmp/x.mp4";
    Attachment back = Attachment::fromJson(attachment.toJson());
    EXPECT_FALSE(back.localLocator);
    back.localLocator = attachment.localLocator;
    EXPECT_EQ(back, attachment);

    // Absent optional values are written as null, not left out, so the same thirteen members
    // appear for a bare attachment.
    EXPECT_EQ(writeCompact(Attachment::fromJson(parseJson(R"({"id":"b"})")).toJson()),
              R"({"id":"b","fileName":"","mimeType":"application/octet-stream","byteSize":0,)"
              R"("downloadUrl":"","status":"pending","scanStatus":"pending","previewUrl":null,)"
              R"("previewStatus":"pending","playbackStatus":"pending","width":null,"height":null,)"
              R"("durationMs":null})");
}

TEST(AttachmentTryFrom, ContentShape)
{
    // This shape names its members attachmentId and url where the full shape has id and
    // downloadUrl.
    const char *base = R"({"attachmentId":"a1","fileName":"f.png","mimeType":"image/png",)"
                       R"("byteSize":10,"url":"/v1/attachments/a1/download"})";
    const auto read = Attachment::tryFrom(parseJson(base));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, "a1");
    EXPECT_EQ(read->downloadUrl, "/v1/attachments/a1/download");
    EXPECT_EQ(read->status, UploadStatus::ready); // absent: already stored
    EXPECT_EQ(read->scanStatus, ScanStatus::ready);
    EXPECT_EQ(read->previewStatus, PreviewStatus::pending);

    struct Case {
        const char *member;
        Json value;
    };
    // Each row is tried twice, first with the bad value and then with the member removed, and both
    // must give nothing. A byte size of 10.0 is refused although it is whole, because it is a
    // floating-point value in the JSON.
    const Case missing[] = {
        {"attachmentId", ""}, {"attachmentId", nullptr}, {"fileName", 1}, {"mimeType", nullptr},
        {"byteSize", 10.0}, {"byteSize", "10"}, {"url", nullptr},
    };
    for (const auto &c : missing) {
        SCOPED_TRACE(c.member);
        Json json = parseJson(base);
        json[c.member] = c.value;
        EXPECT_FALSE(Attachment::tryFrom(json));
        json.erase(c.member);
        EXPECT_FALSE(Attachment::tryFrom(json));
    }
    EXPECT_FALSE(Attachment::tryFrom(Json::array()));

    Json states = parseJson(base);
    // A null status counts as absent and so as ready. A value that is present but unusable, such
    // as "READY" for the preview or 3 for the status further down, becomes pending instead.
    states["status"] = nullptr;
    states["scanStatus"] = "failed";
    states["previewStatus"] = "READY";
    states["localLocator"] = "/tmp/f.png";
    const auto withStates = Attachment::tryFrom(states);
    ASSERT_TRUE(withStates);
    EXPECT_EQ(withStates->status, UploadStatus::ready);
    EXPECT_EQ(withStates->scanStatus, ScanStatus::failed);
    EXPECT_EQ(withStates->previewStatus, PreviewStatus::pending);
    EXPECT_EQ(withStates->localLocator, "/tmp/f.png");
    states["status"] = 3;
    EXPECT_EQ(Attachment::tryFrom(states)->status, UploadStatus::pending);

    // Unlike the required members, an optional one of the wrong type throws rather than making the
    // reader return nothing.
    for (const char *member : {"previewUrl", "localLocator", "width", "height", "durationMs"}) {
        Json json = parseJson(base);
        json[member] = Json::array();
        EXPECT_THROW(Attachment::tryFrom(json), TypeError) << member;
    }
}

TEST(Attachment, ReadinessPreviewAndDuration)
{
    const auto make = [](const char *mime, UploadStatus status, ScanStatus scan,
                         PreviewStatus preview, PreviewStatus playback) {
        Attachment attachment;
        attachment.id = "a";
        attachment.mimeType = mime;
        attachment.status = status;
        attachment.scanStatus = scan;
        attachment.previewStatus = preview;
        attachment.playbackStatus = playback;
        return attachment;
    };
    using U = UploadStatus;
    using S = ScanStatus;
    using P = PreviewStatus;
    struct Case {
        Attachment attachment;
        bool ready;
    };
    // Upload and scan must both be ready. An image then waits until its preview is no longer
    // pending, and a failed preview is enough; a video waits for playback and can do without a
    // preview. Other types need nothing more, so a PDF is ready with both still pending.
    const Case cases[] = {
        {make("image/png", U::ready, S::ready, P::failed, P::pending), true},
        {make("image/png", U::ready, S::ready, P::pending, P::ready), false},
        {make("video/mp4", U::ready, S::ready, P::ready, P::pending), false},
        {make("video/mp4", U::ready, S::ready, P::unsupported, P::ready), true},
        {make("application/pdf", U::ready, S::ready, P::pending, P::pending), true},
        {make("application/pdf", U::ready, S::pending, P::ready, P::ready), false},
        {make("application/pdf", U::failed, S::ready, P::ready, P::ready), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(writeCompact(c.attachment.toJson()));
        EXPECT_EQ(c.attachment.isReadyForConsumption(), c.ready);
    }

    Attachment picture = make("image/jpeg", U::ready, S::ready, P::ready, P::pending);
    EXPECT_TRUE(picture.isImage());
    EXPECT_FALSE(picture.isVideo());
    // The preview status is ready, but without a non-empty URL there is still nothing to show.
    EXPECT_FALSE(picture.hasPreview());
    picture.previewUrl = "";
    EXPECT_FALSE(picture.hasPreview());
    picture.previewUrl = "https://cdn/p.jpg";
    EXPECT_TRUE(picture.hasPreview());

    // Zero and negative durations are treated as unknown, the same as an absent one.
    for (const auto &[ms, expected] : std::initializer_list<std::pair<std::optional<qint64>,
                                                                      std::optional<std::chrono::milliseconds>>>{
             {std::nullopt, std::nullopt}, {0, std::nullopt}, {-5, std::nullopt}, {1500, 1500ms}}) {
        picture.durationMs = ms;
        EXPECT_EQ(picture.duration(), expected);
    }
    picture.byteSize = 1536;
    EXPECT_EQ(picture.readableSize(), QStringLiteral("1,5 КБ"));
}

TEST(ReadableByteSize, UnitsRoundingAndBoundaries)
{
    constexpr qint64 KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024;
    struct Case {
        qint64 bytes;
        const char *text;
    };
    // Below 100 a value gets one decimal, and a zero decimal is dropped; from 100 on it is rounded
    // whole, so 103000 bytes, or 100.59 KiB, read 101 КБ. The unit is chosen before rounding,
    // which is why one byte less than a MiB reads 1024 КБ and not 1 МБ. ГБ is the largest unit, so
    // 1024 GiB stays in it.
    const Case cases[] = {
        {0, "0 Б"},
        {512, "512 Б"},
        {1023, "1023 Б"},
        {1024, "1 КБ"},
        {1280, "1,3 КБ"}, // 1.25: a tie rounds up
        {1536, "1,5 КБ"},
        {2048, "2 КБ"},
        {99 * KiB + 1000, "100 КБ"}, // 99.98 with one decimal is 100.0
        {102400, "100 КБ"},
        {102400 + 600, "101 КБ"},
        {153600, "150 КБ"},
        {MiB - 1, "1024 КБ"},
        {10 * MiB - 1, "10 МБ"},
        {5 * GiB, "5 ГБ"},
        {GiB + GiB / 10, "1,1 ГБ"},
        {1024 * GiB, "1024 ГБ"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(readableByteSize(c.bytes), QString::fromUtf8(c.text));
    }
}

TEST(ReadableDuration, MinutesOrHours)
{
    struct Case {
        Duration span;
        const char *text;
    };
    // Fractions of a second are cut off, so 65999 ms still reads 1:05. Hours appear from 3600 s,
    // and only then are minutes padded: 3725 s is 1 h, 2 min and 5 s, giving 1:02:05.
    const Case cases[] = {
        {0s, "0:00"}, {5s, "0:05"}, {65s, "1:05"}, {65999ms, "1:05"}, {3599s, "59:59"},
        {3600s, "1:00:00"}, {3725s, "1:02:05"}, {36000s + 59s, "10:00:59"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readableDuration(c.span), c.text);
}

TEST(PickedFile, BlockedTypesAreExact)
{
    struct Case {
        const char *name;
        bool blocked;
    };
    // Extension case does not matter, so Setup.EXE is blocked too. Only the last path part counts:
    // dir.exe/file has no extension of its own.
    const Case cases[] = {
        {"drawing.svg", true}, {"page.html", true}, {"page.HTM", true}, {"page.xhtml", true},
        {"app.js", true}, {"module.mjs", true}, {"setup.exe", true}, {"Setup.EXE", true},
        {"run.bat", true}, {"lib.dll", true}, {"install.msi", true}, {"build.sh", true},
        {"photo.jpg", false}, {"notes.txt", false}, {"archive.zip", false}, {"script.py", false},
        {"noextension", false}, {"trailing.", false}, {"dir.exe/file", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PickedFile file;
        file.name = c.name;
        // isBlocked goes by the MIME type, so the type has to be derived from the name first, as
        // done here.
        file.mimeType = mimeTypeOf(file.name);
        EXPECT_EQ(file.isBlocked(), c.blocked) << file.mimeType.toStdString();
    }
    PickedFile upper;
    upper.mimeType = "IMAGE/SVG+XML";
    EXPECT_FALSE(upper.isBlocked());
}

TEST(MimeTypeOf, FixedTable)
{
    struct Case {
        const char *name;
        const char *type;
    };
    // Only the last extension counts, so backup.tar.gz is gzip, and a name that is nothing but an
    // extension, like .sh, still has one. Unknown or missing extensions give
    // application/octet-stream, the same default fromJson uses.
    const Case cases[] = {
        {"Вставленное изображение.png", "image/png"},
        {"IMG_0001.JPEG", "image/jpeg"},
        {"clip.mov", "video/quicktime"},
        {"song.mp3", "audio/mpeg"},
        {"report.pdf", "application/pdf"},
        {"table.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"backup.tar.gz", "application/gzip"},
        {"C:\\Users\\me\\setup.exe", "application/x-msdownload"},
        {"/home/me/build.sh", "application/x-sh"},
        {".sh", "application/x-sh"},
        {"README", "application/octet-stream"},
        {"file.unknownext", "application/octet-stream"},
        {"", "application/octet-stream"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mimeTypeOf(QString::fromUtf8(c.name)), c.type) << c.name;
}
