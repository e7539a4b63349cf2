/*
 * Header-only builders that turn plain arguments into the JSON of one message part, with no state
 * between calls. Most return a whole content: type, version, data and often a fallback text.
 * thread and forwardFrom return bare objects without that envelope, since they accompany a
 * message. Text goes in as UTF-8, but positions in it are counted in QString's UTF-16 units.
 * Optional parts are left out as keys, not written as null.
 */
#pragma once
// Contents of every kind of message as the server sends them, for tests and the demo: text
// with mentions and a link preview, pictures, files, videos, GIFs, snippets, gazebo
// invitations, a call's summary notice, a tombstone, and a thread hanging on a message.

#include "core/json/json.h"
#include "core/time/instant.h"

#include <QString>

#include <initializer_list>
#include <utility>

namespace quillora::test::samples {

inline std::string utf8(const QString &text) { return text.toStdString(); }

// Holds borrowed pointers, read only while textWithMentions runs; string literals are the simple
// choice.
struct Mention {
    const char *userId;
    const char *name;
    const char *covered; // the covered text, as written in the message ("@Вера")
};

// Text whose mentions are the given covered texts, found in order.
inline Json textWithMentions(const QString &text, std::initializer_list<Mention> mentions)
{
    // Made an array from the start, so a text without a match carries an empty list.
    Json list = Json::array();
    // Each search begins after the previous match, so the same name can be mentioned twice: in
    // "@Вера и @Вера" the two land at 0 to 5 and 8 to 13. The mentions must therefore be given in
    // the order of the text.
    qsizetype from = 0;
    for (const Mention &m : mentions) {
        const QString covered = QString::fromUtf8(m.covered);
        const qsizetype at = text.indexOf(covered, from);
        // A covered text that is not found is left out, and the next one is searched from the same
        // place.
        if (at < 0)
            continue;
        // end is exclusive. "@Вера" counts as 5 here although it takes 9 bytes in UTF-8.
        list.push_back(Json{{"userId", m.userId}, {"start", at}, {"end", at + covered.size()},
                            {"displayName", m.name}});
        from = at + covered.size();
    }
    return Json{{"type", "text"},
                {"version", 1},
                {"data", {{"text", utf8(text)}, {"annotations", {{"version", 1}, {"mentions", list}}}}}};
}

struct Picture {
    QString url;
    int width = 0;
    int height = 0;
};

// Text with the server's preview card of its link `link` (the first occurrence).
inline Json textWithPreview(const QString &text, const QString &link, const char *siteName,
                            const char *title, const char *description, const Picture *picture)
{
    // The link must occur in the text, as start and end are built from this position unchecked.
    const qsizetype at = text.indexOf(link);
    Json preview{{"url", utf8(link.startsWith(QLatin1String("www.")) ? QStringLiteral("https://") + link : link)},
                 {"start", at},
                 {"end", at + link.size()},
                 {"siteName", siteName},
                 {"title", title},
                 {"description", description}};
    // Null means a card without a picture, and then the image key is absent.
    if (picture)
        preview["image"] = {{"url", utf8(picture->url)}, {"width", picture->width}, {"height", picture->height}};
    return Json{{"type", "text"},
                {"version", 1},
                {"data", {{"text", utf8(text)}, {"annotations", {{"version", 1}, {"linkPreview", preview}}}}}};
}

// One builder for pictures, videos and files, told apart by type. The two status fields are fixed,
// so an attachment still in progress needs its data changed afterwards.
inline Json attachment(const char *type, const char *id, const char *fileName, const char *mime,
                       qint64 bytes, const QString &url, int width, int height,
                       const char *caption = nullptr)
{
    Json data{{"attachmentId", id}, {"fileName", fileName}, {"mimeType", mime},
              {"byteSize", bytes},  {"url", utf8(url)},     {"status", "ready"},
              {"scanStatus", "clean"}};
    // Sizes are written as a pair or not at all: pass 0 and 0 for a plain file, and 640 by 0
    // writes neither.
    if (width > 0 && height > 0) {
        data["width"] = width;
        data["height"] = height;
    }
    if (caption)
        data["caption"] = {{"text", caption}};
    return Json{{"type", type}, {"version", 1}, {"data", data}, {"fallback", fileName}};
}

inline Json gif(const char *assetId, const QString &url, int width, int height, const char *alt,
                const char *credit)
{
    Json data{{"provider", "klipy"}, {"assetId", assetId}, {"mediaUrl", utf8(url)},
              {"width", width},      {"height", height},   {"alt", alt}};
    // A null credit leaves the attribution out.
    if (credit)
        data["attribution"] = {{"label", credit}};
    return Json{{"type", "gif"}, {"version", 1}, {"data", data}, {"fallback", "GIF"}};
}

inline Json snippet(const char *title, const char *language, const char *source)
{
    // The title serves twice, as a field and as the fallback.
    return Json{{"type", "snippet"},
                {"version", 1},
                {"data", {{"title", title}, {"language", language}, {"source", source}}},
                {"fallback", title}};
}

// state is not worked out from expiresAt: a past time with the default still says "active", so a
// sample of an expired invitation must pass both.
inline Json gazeboInvitation(const char *invitationId, const char *gazeboId, const char *title,
                             const char *inviterId, const char *inviterName, Instant expiresAt,
                             const char *state = "active")
{
    return Json{{"type", "gazebo_invitation"},
                {"version", 1},
                {"data",
                 {{"invitationId", invitationId},
                  {"gazeboId", gazeboId},
                  {"gazeboTitle", title},
                  {"inviter", {{"userId", inviterId}, {"displayName", inviterName}}},
                  {"expiresAt", utf8(formatIso8601(expiresAt))},
                  {"state", state},
                  {"invitationVersion", 1}}},
                {"fallback", "Приглашение в беседку"}};
}

// version is the summary's own and goes to summaryVersion; the content's version stays 1. Passing
// 2 thus gives version 1 with summaryVersion 2.
inline Json recordingSummary(const char *gazeboId, const char *sessionId, int version = 1)
{
    return Json{{"type", "system"},
                {"version", 1},
                {"data",
                 {{"event", "recording_summary_ready"},
                  {"summaryVersion", version},
                  {"gazeboId", gazeboId},
                  {"sessionId", sessionId}}},
                {"fallback", "Итоги звонка готовы"}};
}

inline Json tombstone()
{
    // data is an empty object, so code that looks inside it finds an object as for the other
    // types.
    return Json{{"type", "tombstone"}, {"version", 1}, {"data", Json::object()}, {"fallback", ""}};
}

// replies and authors are independent: nothing derives the count from the list, and the authors
// keep the given order.
inline Json thread(const char *id, const char *title, qint64 replies, Instant lastReplyAt,
                   std::initializer_list<const char *> authors, bool archived = false)
{
    Json list = Json::array();
    for (const char *author : authors)
        list.push_back(author);
    return Json{{"id", id},
                {"title", title},
                {"replyCount", replies},
                {"lastReplyAt", utf8(formatIso8601(lastReplyAt))},
                {"lastAuthors", list},
                {"archived", archived}};
}

inline Json forwardFrom(const char *sourceId, const char *name)
{
    // The sender's id is the same for every name, so two forwards under different names still
    // share one sender id.
    return Json{{"sourceMessageId", sourceId},
                {"mode", "attributed"},
                {"originalSender", {{"id", "u9"}, {"displayName", name}}}};
}

} // namespace quillora::test::samples
