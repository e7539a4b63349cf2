/*
 * Seeds one chat with a text, two drawn pictures, a video, a PDF and a closing text, and gives the
 * server the bytes behind the attachments. seedDemoMedia registers the chat first, because the
 * send helpers look it up by kChatId and dereference the result. Bytes go into
 * FakeAttachmentsState under the attachment's id, while the JSON description goes both into the
 * messages state and into the message. Pictures pass through the disk cache on the calling thread;
 * a clip not yet cached is encoded on a detached thread, and a call queued to the server object
 * puts its bytes and size in place.
 */
#include "demo_media.h"

#include "demo_media_cache.h"

#include "fake_server_attachments.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadialGradient>
#include <QTemporaryDir>

#include <gst/gst.h>

#include <memory>
#include <optional>
#include <thread>

// What GLib, GObject and GStreamer keep for the life of the process once the demo's clip is
// encoded (type registrations, the plugin registry): not ours to free.
extern "C" const char *__lsan_default_suppressions()
{
    // LeakSanitizer calls this hook by name and drops a leak report when a "leak:" pattern matches
    // a module, function or source file in the allocation's stack.
    return "leak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgst\nleak:libvpx\nleak:liborc\n";
}

namespace quillora::test {

namespace {

const QString kChatId = QStringLiteral("c-media");

// The quality is 88 out of 100. If no encoder handles `format`, the bytes stay empty, and
// cachedDemoMedia returns an empty result without storing it.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 88);
    return bytes;
}

// A landscape of sky, sun, hills and a lake: something a photograph could show, drawn without
// text so it needs no fonts.
QImage landscape(int width, int height, QColor sky, QColor ground)
{
    // A new QImage holds uninitialised pixels, so the sky must fill the whole rectangle before
    // anything else is drawn.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient air(0, 0, 0, height * 0.6);
    air.setColorAt(0, sky.darker(130));
    air.setColorAt(1, sky.lighter(140));
    painter.fillRect(image.rect(), air);
    QRadialGradient sun(width * 0.72, height * 0.28, height * 0.16);
    sun.setColorAt(0, QColor(255, 244, 200));
    // The outer stop has zero alpha, so the sun fades into the sky instead of ending in a hard
    // edge.
    sun.setColorAt(1, QColor(255, 200, 120, 0));
    painter.setBrush(sun);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(width * 0.72, height * 0.28), height * 0.16, height * 0.16);
    // Ridges are painted back to front, each lower and darker than the last: at a height of 1000
    // their bases lie at 550, 670 and 790, with darkness factors 100 (unchanged), 125 and 150.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hills;
        const double base = height * (0.55 + 0.12 * layer);
        hills.moveTo(0, height);
        hills.lineTo(0, base);
        // Nine arcs, the last running past the right edge where it is clipped, so rounding in
        // width / 8 leaves no gap: at width 900 the last x is 896. The width must be at least 8,
        // or the step would be zero and the loop would not end. The control point sits 8, 11 or 14
        // percent of the height above the base, varying with x and layer.
        for (int x = 0; x <= width; x += width / 8)
            hills.quadTo(x + width / 16.0, base - height * (0.08 + 0.03 * ((x / 97 + layer) % 3)),
                         x + width / 8.0, base);
        hills.lineTo(width, height);
        painter.setBrush(ground.darker(100 + 25 * layer));
        painter.drawPath(hills);
    }
    // Drawn last, over the bottom 14 percent, so the water covers the feet of the hills.
    QLinearGradient water(0, height * 0.86, 0, height);
    water.setColorAt(0, sky.lighter(110));
    water.setColorAt(1, sky.darker(160));
    painter.setBrush(water);
    painter.drawRect(QRectF(0, height * 0.86, width, height * 0.14));
    return image;
}

// A one-page PDF with a heading line; enough for a file row and a save.
QByteArray documentBytes()
{
    const QByteArray stream = "BT /F1 24 Tf 72 720 Td (Release plan 1.0) Tj ET";
    // An object's number is its index plus one, and references such as "4 0 R" are written by
    // hand, so reordering this list means renumbering them.
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream
            + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the object's first byte; the first
        // is 9, the length of the header line.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype table = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // A cross-reference row must be exactly 20 bytes, hence the ten padded digits and the space
    // before the newline: offset 9 gives "0000000009 00000 n ". The table's size is one above the
    // object count because entry 0 heads the free list.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
           + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return pdf;
}

// The attachment as message content carries it, served at the API's download route.
Json attachmentData(const QString &id, const QString &fileName, const QString &mimeType,
                    qint64 byteSize)
{
    Json data = Json::object();
    data["attachmentId"] = toStd(id);
    data["fileName"] = toStd(fileName);
    data["mimeType"] = toStd(mimeType);
    data["byteSize"] = byteSize;
    data["url"] = toStd(QStringLiteral("/v1/attachments/%1/download").arg(id));
    data["status"] = "ready";
    data["scanStatus"] = "ready";
    data["previewStatus"] = "ready";
    data["playbackStatus"] = "unsupported";
    return data;
}

// `data` must already hold a string "attachmentId" and a "fileName". It is copied into both the
// attachments map and the message, so a later change has to reach both, as setByteSize does. Each
// call also replaces the chat record's "lastMessage", so the list preview follows the latest send.
void sendAttachment(DemoWorkspace &demo, const QString &sender, const QString &type, Json data)
{
    const QString id = QString::fromStdString(data["attachmentId"].get<std::string>());
    demo.messages.attachments.insert(id, data);
    FakeMessage message;
    // Every stored message has an id: a page with a message without one is refused whole.
    message.id = demo.messages.newId(QStringLiteral("m"));
    message.senderId = sender;
    message.content = Json{{"type", toStd(type)},
                           {"version", 1},
                           {"data", data},
                           {"fallback", data["fileName"]}};
    FakeChat *chat = demo.messages.chat(kChatId);
    // `message` is moved from here, so the id and sequence below are read from the stored message.
    const FakeMessage &made = demo.messages.appendMessage(*chat, std::move(message));
    demo.chats.chat(kChatId)->extra["lastMessage"] =
        Json{{"id", toStd(made.id)},
             {"senderId", toStd(sender)},
             {"senderName", toStd(demoDisplayName(demo, sender))},
             {"preview", data["fileName"]},
             {"sequence", made.sequence}};
}

void sendText(DemoWorkspace &demo, const QString &sender, const QString &text)
{
    const FakeMessage &made = demo.messages.addText(kChatId, sender, text);
    demo.chats.chat(kChatId)->extra["lastMessage"] =
        Json{{"id", toStd(made.id)},
             {"senderId", toStd(sender)},
             {"senderName", toStd(demoDisplayName(demo, sender))},
             {"preview", toStd(text)},
             {"sequence", made.sequence}};
}

// The size of an attachment whose bytes came later, wherever the chat's messages carry it.
void setByteSize(FakeMessagesState &messages, const QString &id, qint64 size)
{
    if (auto found = messages.attachments.find(id); found != messages.attachments.end())
        (*found)["byteSize"] = size;
    FakeChat *chat = messages.chat(kChatId);
    if (!chat)
        return;
    for (FakeMessage &message : chat->messages) {
        // The contains check comes first because operator[] on a mutable Json object would add a
        // null "data" to messages that have none.
        Json *data = message.content.contains("data") ? &message.content["data"] : nullptr;
        if (data && data->is_object() && data->value("attachmentId", std::string()) == toStd(id))
            (*data)["byteSize"] = size;
    }
}

// A two-second clip of GStreamer's test source as WebM (VP8), written through a temporary
// file; empty when GStreamer or its plugins are missing. Blocks: runs on a thread of its own.
QByteArray encodedClip(const QString &path)
{
    // 50 frames at 25 per second give the 2000 ms that the video's description states, and the
    // frame size matches it too. The finite buffer count is what makes the pipeline reach end of
    // stream.
    const QByteArray description =
        "videotestsrc num-buffers=50 pattern=ball ! video/x-raw,width=640,height=360,framerate=25/1"
        " ! vp8enc deadline=1 ! webmmux ! filesink location=\"" + path.toUtf8() + "\"";
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.constData(), &error);
    if (!pipeline) {
        g_clear_error(&error);
        return {};
    }
    // gst_parse_launch can return a pipeline and still set an error for a recoverable problem, so
    // the error is freed on this path as well.
    g_clear_error(&error);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    // Waits up to 60 seconds for the end or an error. A timeout yields null, which counts as not
    // done, and a partly written file is then not returned.
    GstMessage *message = gst_bus_timed_pop_filtered(
        bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool done = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    // Back to NULL before the last reference goes, as GStreamer requires; this also closes the
    // file before it is read below.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    QFile clip(path);
    return done && clip.open(QIODevice::ReadOnly) ? clip.readAll() : QByteArray();
}

// Encodes the clip into `id` in the background, so the server starts as fast as without it;
// until it is done (or without GStreamer) the video's download fails. A clip this build of the
// server encoded before is served at once.
void encodeVideo(FakeWorkspaceServer &server, FakeAttachmentsState &files,
                 FakeMessagesState &messages, const QString &id)
{
    const QString entry = id + QStringLiteral(".webm");
    if (std::optional<QByteArray> clip = findDemoMedia(entry)) {
        files.files.insert(id, *clip);
        setByteSize(messages, id, clip->size());
        return;
    }
    // Shared with the thread's lambda, which keeps the temporary directory on disk until the
    // encoding has finished; the last owner removes it.
    auto folder = std::make_shared<QTemporaryDir>();
    if (!folder->isValid())
        return;
    gst_init(nullptr, nullptr);
    const QString path = folder->filePath(QStringLiteral("clip.webm"));
    QPointer<FakeWorkspaceServer> owner(&server);
    std::thread([owner, folder, path, &files, &messages, id, entry] {
        const QByteArray clip = encodedClip(path);
        if (clip.isEmpty())
            return;
        // Stored before the handover, so a later start can use the clip even if this server is
        // gone by then.
        storeDemoMedia(entry, clip);
        // The encoding thread doesn't touch `files` or `messages` itself: the queued call changes
        // them in the thread the server object lives in, after checking that it still exists.
        QMetaObject::invokeMethod(
            owner.data(),
            [owner, clip, &files, &messages, id] {
                if (!owner)
                    return;
                files.files.insert(id, clip);
                setByteSize(messages, id, clip.size());
            },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace

void seedDemoMedia(DemoWorkspace &demo, const QList<FakeChatMember> &members)
{
    QStringList ids;
    for (const FakeChatMember &member : members)
        ids << member.userId;
    // The chat is registered in both states before the first send, since the helpers write its
    // messages to one and "lastMessage" to the other.
    demo.messages.addChat(kChatId, ids);
    FakeChatRecord &record =
        demo.chats.addChat(kChatId, QStringLiteral("group"), kDemoMediaChatTitle, members);
    record.lastActivityAt = demo.clock.now() - std::chrono::hours(7);
    record.extra["lastMessage"] = nullptr;
    FakeAttachmentsState &files = demo.server.stateOf<FakeAttachmentsState>();

    sendText(demo, QStringLiteral("u3"), QStringLiteral("Фотографии со стенда на выставке"));
    // Two pictures and the video make one album; the shapes differ, so each bubble has its own
    // size.
    const QString album = QStringLiteral("album-stand");
    const struct {
        const char *id;
        const char *name;
        int width, height;
        QColor sky, ground;
    } pictures[] = {
        {"a-stand", "Стенд.jpg", 1600, 1000, QColor(90, 150, 220), QColor(70, 140, 80)},
        {"a-hall", "Зал.jpg", 900, 1200, QColor(230, 150, 110), QColor(110, 90, 140)},
    };
    for (const auto &picture : pictures) {
        const QString id = QString::fromLatin1(picture.id);
        // The cache name leaves out size and colours: rebuilding the program after changing them
        // selects a new cache folder, so the old drawing isn't reused.
        const QByteArray bytes = cachedDemoMedia(id + QStringLiteral(".jpg"), [&picture] {
            return encoded(landscape(picture.width, picture.height, picture.sky, picture.ground),
                           "JPG");
        });
        files.files.insert(id, bytes);
        Json data = attachmentData(id, QString::fromUtf8(picture.name), QStringLiteral("image/jpeg"),
                                   bytes.size());
        data["width"] = picture.width;
        data["height"] = picture.height;
        data["groupId"] = toStd(album);
        sendAttachment(demo, QStringLiteral("u3"), QStringLiteral("image"), data);
    }

    const QString video = QStringLiteral("a-clip");
    const QString preview = video + QStringLiteral("-preview");
    // The preview has bytes under its own id but no message or attachments entry; the clip's
    // "previewUrl" is what leads to it.
    files.files.insert(preview, cachedDemoMedia(preview + QStringLiteral(".jpg"), [] {
                           return encoded(landscape(640, 360, QColor(40, 60, 110),
                                                    QColor(40, 90, 60)),
                                          "JPG");
                       }));
    // 120'000 is a provisional size, kept until setByteSize writes the real one.
    Json clip = attachmentData(video, QStringLiteral("Обзор стенда.webm"),
                               QStringLiteral("video/webm"), 120'000);
    clip["width"] = 640;
    clip["height"] = 360;
    clip["durationMs"] = 2000;
    clip["playbackStatus"] = "ready";
    clip["previewUrl"] = toStd(QStringLiteral("/v1/attachments/%1/download").arg(preview));
    clip["groupId"] = toStd(album);
    sendAttachment(demo, QStringLiteral("u4"), QStringLiteral("video"), clip);
    // Must follow sendAttachment: a cached clip sets its size at once, and the message carrying it
    // has to exist by then.
    encodeVideo(demo.server, files, demo.messages, video);

    const QString document = QStringLiteral("a-plan");
    const QByteArray pdf = documentBytes();
    files.files.insert(document, pdf);
    Json plan = attachmentData(document, QStringLiteral("План релиза.pdf"),
                               QStringLiteral("application/pdf"), pdf.size());
    // Overrides the "ready" that attachmentData gives every attachment.
    plan["previewStatus"] = "unsupported";
    sendAttachment(demo, QStringLiteral("u2"), QStringLiteral("file"), plan);
    sendText(demo, demo.accountId, QStringLiteral("Отличные кадры, спасибо!"));
}

} // namespace quillora::test
