// Reading message history: 10,000 messages from JSON text, as a history page or the timeline
// cache hands them over. Prints messages per second.

#include "features/messages/domain/message.h"
#include "features/messages/domain/message_page.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace quillora;

namespace {

constexpr int kMessages = 10'000;

// A realistic mix: plain text with mentions, replies, reactions, thread roots, attachments.
Json messageJson(int i)
{
    Json message = Json::object();
    message["id"] = "01J0MSG" + std::to_string(i);
    message["clientId"] = i % 4 == 0 ? Json("k" + std::to_string(i)) : Json();
    message["chatId"] = "chat-42";
    message["senderId"] = "user-" + std::to_string(i % 17);
    message["sender"] = {{"principalId", "user-" + std::to_string(i % 17)},
                         {"principalType", "user"},
                         {"displayName", "Анна Петрова " + std::to_string(i % 17)},
                         {"avatarUrl", "/v1/avatars/" + std::to_string(i % 17)}};
    message["createdAt"] = "2026-03-01T10:" + std::to_string(10 + i % 50) + ":05.123456Z";
    message["sequence"] = i + 1;
    message["revision"] = i % 3;
    if (i % 10 == 7) {
        message["content"] = {
            {"type", "image"},
            {"version", 2},
            {"data",
             {{"attachmentId", "att-" + std::to_string(i)},
              {"fileName", "photo.jpg"},
              {"mimeType", "image/jpeg"},
              {"byteSize", 123456},
              {"url", "/v1/attachments/att/download"},
              {"previewStatus", "ready"},
              {"scanStatus", "ready"},
              {"width", 1280},
              {"height", 720},
              {"caption", {{"text", "Вот фото 📷"}}}}},
            {"fallback", "Photo · Вот фото 📷"}};
    } else {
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
    if (i % 5 == 0)
        message["replyTo"] = {{"messageId", "01J0MSG" + std::to_string(i - 1)},
                              {"snapshot",
                               {{"senderId", "user-2"},
                                {"senderName", "Борис"},
                                {"contentType", "text"},
                                {"preview", "Короткий ответ"}}}};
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

std::string historyText()
{
    Json messages = Json::array();
    for (int i = 0; i < kMessages; ++i)
        messages.push_back(messageJson(i));
    Json page = {{"messages", std::move(messages)}, {"olderCursor", "c-older"}, {"chatSequence", kMessages}};
    return writeCompact(page);
}

// Text to messages: parse the page text and read every message.
void BM_ReadHistoryPageFromText(benchmark::State &state)
{
    const std::string text = historyText();
    for (auto _ : state) {
        const MessagePage page = MessagePage::fromJson(parseJson(text));
        benchmark::DoNotOptimize(page.messages.size());
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.counters["messages_per_second"] =
        benchmark::Counter(static_cast<double>(kMessages), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadHistoryPageFromText)->Unit(benchmark::kMillisecond);

// The parse alone, for comparison.
void BM_ParseHistoryText(benchmark::State &state)
{
    const std::string text = historyText();
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJson(text).size());
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_ParseHistoryText)->Unit(benchmark::kMillisecond);

// One cached row per message, as the timeline cache reads them back.
void BM_ReadCachedRows(benchmark::State &state)
{
    std::vector<std::string> rows;
    rows.reserve(kMessages);
    for (int i = 0; i < kMessages; ++i)
        rows.push_back(writeCompact(messageJson(i)));
    for (auto _ : state) {
        QList<Message> messages;
        messages.reserve(kMessages);
        for (const std::string &row : rows)
            messages.append(Message::fromJson(parseJson(row)));
        benchmark::DoNotOptimize(messages.size());
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.counters["messages_per_second"] =
        benchmark::Counter(static_cast<double>(kMessages), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadCachedRows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
