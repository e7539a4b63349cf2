/*
 * Builds messages as JSON and parses them with Message::fromJson, so a test gets them by way of
 * that parser. The content helpers make the type, version and data envelope, moscow() makes the
 * time, and message() joins the two.
 */
#pragma once
// Messages of a conversation made in place, for the rules that read them.

#include "core/json/json.h"
#include "core/time/instant.h"
#include "features/messages/domain/message.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace quillora::test {

inline Json textContent(const char *text)
{
    return Json{{"type", "text"}, {"version", 1}, {"data", {{"text", text}}}};
}

// A null album leaves the groupId key out.
inline Json photoContent(const char *album)
{
    Json data = Json::object();
    if (album)
        data["groupId"] = album;
    return Json{{"type", "image"}, {"version", 1}, {"data", data}};
}

inline Json systemContent(const char *event)
{
    return Json{{"type", "system"},
                {"version", 1},
                {"data",
                 {{"event", event},
                  {"actor", {{"userId", "u2"}, {"displayName", "Борис"}}},
                  {"subject", {{"userId", "u3"}, {"displayName", "Вера"}}},
                  {"title", "Релиз"}}}};
}

// A message in Moscow time ("2026-03-05 10:00").
inline Instant moscow(const char *local)
{
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(local),
                                                 QStringLiteral("yyyy-MM-dd HH:mm"));
    // Only the date and clock time parsed above are reused, now in Moscow's zone, so the machine's
    // own zone has no effect: 10:00 becomes 07:00 UTC.
    return Instant::fromMillis(
        QDateTime(time.date(), time.time(), QTimeZone("Europe/Moscow")).toMSecsSinceEpoch());
}

// Messages made without a sequence all share 1; pass distinct ones where order matters.
inline Message message(const char *id, const char *sender, Instant at, Json content,
                       qint64 sequence = 1)
{
    Json json = Json::object();
    json["id"] = id;
    json["chatId"] = "c1";
    json["senderId"] = sender;
    json["createdAt"] = formatIso8601(at).toStdString();
    json["content"] = std::move(content);
    json["sequence"] = sequence;
    return Message::fromJson(json);
}

} // namespace quillora::test
