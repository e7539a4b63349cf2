/*
 * Builds message JSON purely from an index, so the same index gives the same message in every run.
 * messageJson fills the common fields, then picks the optional parts by remainders of the index,
 * taking a picture's content from pictureContentJson and adding the caption itself. The remainders
 * set the mix, so changing one changes what the benchmarks measure.
 */
#pragma once
// Message objects as the server sends them, for the message benchmarks: a realistic mix of plain
// text with mentions, replies, reactions, thread roots and attachments.

#include "core/json/json.h"

#include <string>

namespace quillora::bench {

inline const std::string kBenchChat = "chat-42";

// A 1280 x 720 JPEG picture's content, ready to show, without a caption.
inline Json pictureContentJson(const std::string &attachmentId)
{
    return {{"type", "image"},
            {"version", 2},
            {"data",
             {{"attachmentId", attachmentId},
              {"fileName", "photo.jpg"},
              {"mimeType", "image/jpeg"},
              {"byteSize", 123456},
              {"url", "/v1/attachments/att/download"},
              {"previewStatus", "ready"},
              {"scanStatus", "ready"},
              {"width", 1280},
              {"height", 720}}},
            {"fallback", "Photo"}};
}

// The message with sequence i + 1 of the benchmark chat.
inline Json messageJson(int i)
{
    Json message = Json::object();
    message["id"] = "01J0MSG" + std::to_string(i);
    // The key is present in every message, but only every fourth one carries a client id.
    message["clientId"] = i % 4 == 0 ? Json("k" + std::to_string(i)) : Json();
    message["chatId"] = kBenchChat;
    message["senderId"] = "user-" + std::to_string(i % 17);
    message["sender"] = {{"principalId", "user-" + std::to_string(i % 17)},
                         {"principalType", "user"},
                         {"displayName", "Анна Петрова " + std::to_string(i % 17)},
                         {"avatarUrl", "/v1/avatars/" + std::to_string(i % 17)}};
    // The minute runs from 10 to 59, so it always has two digits. It repeats after 50 messages,
    // which leaves the sequence as the field that gives the order.
    message["createdAt"] = "2026-03-01T10:" + std::to_string(10 + i % 50) + ":05.123456Z";
    message["sequence"] = i + 1;
    message["revision"] = i % 3;
    // One message in ten is a picture: 7, 17, 27 and so on. None of these is divisible by 5, so
    // pictures are never replies or thread roots.
    if (i % 10 == 7) {
        message["content"] = pictureContentJson("att-" + std::to_string(i));
        message["content"]["data"]["caption"] = {{"text", "Вот фото 📷"}};
        message["content"]["fallback"] = "Photo · Вот фото 📷";
    } else {
        // The mention's range 0 to 5 covers the five characters of "@anna", with the end
        // exclusive. The text must keep starting with that name.
        message["content"] = {
            {"type", "text"},
            {"version", 1},
            {"data",
             {{"text", "@anna привет 👋 смотри https://example.com/page?id=" + std::to_string(i)},
              {"annotations",
               {{"version", 1},
                {"mentions", Json::array({{{"userId", "user-1"}, {"start", 0}, {"end", 5}}})}}}}},
            {"fallback", "@anna привет 👋"}};
    }
    // Replies point to the message just before them: index 5 quotes 01J0MSG4.
    if (i % 5 == 0)
        message["replyTo"] = {{"messageId", "01J0MSG" + std::to_string(i - 1)},
                              {"snapshot",
                               {{"senderId", "user-2"},
                                {"senderName", "Борис"},
                                {"contentType", "text"},
                                {"preview", "Короткий ответ"}}}};
    // The user's own reaction is set for odd multiples of 3, such as 3 and 9, and left empty for
    // 6.
    if (i % 3 == 0)
        message["reactions"] = {{"counts", {{"👍", 3}, {"🔥", 1}, {"❤️", 2}}},
                                {"currentUserReaction", i % 2 ? Json("👍") : Json()}};
    if (i % 50 == 0)
        message["thread"] = {{"id", "thread-" + std::to_string(i)},
                             {"title", "Обсуждение"},
                             {"replyCount", 12},
                             {"lastReplyAt", "2026-03-02T08:00:00Z"},
                             {"lastAuthors", Json::array({"user-1", "user-2"})},
                             {"archived", false}};
    return message;
}

} // namespace quillora::bench
