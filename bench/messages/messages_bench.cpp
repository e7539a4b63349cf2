// Reading message history: 10,000 messages from JSON text, as a history page or the timeline
// cache hands them over. Prints messages per second.

#include "features/messages/domain/message.h"
#include "features/messages/domain/message_page.h"
#include "message_fixtures.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace quillora;
using quillora::bench::messageJson;

namespace {

constexpr int kMessages = 10'000;

std::string historyText()
{
    Json messages = Json::array();
    for (int i = 0; i < kMessages; ++i)
        messages.push_back(messageJson(i));
    Json page = {{"messages", std::move(messages)}, {"olderCursor", "c-older"}, {"chatSequence", kMessages}};
    return writeCompact(page);
}

// Text to messages: parse the page text and read every message, as a history reply is read.
void BM_ReadHistoryPageFromText(benchmark::State &state)
{
    const std::string text = historyText();
    for (auto _ : state) {
        const MessagePage page = MessagePage::fromText(text);
        benchmark::DoNotOptimize(page.messages.size());
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.counters["messages_per_second"] =
        benchmark::Counter(static_cast<double>(kMessages), benchmark::Counter::kIsIterationInvariantRate);
    // Seconds a message, printed with an SI prefix ("7.5u" is 7.5 µs).
    state.counters["time_per_message"] = benchmark::Counter(
        static_cast<double>(kMessages),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadHistoryPageFromText)->Unit(benchmark::kMillisecond);

// The same through the object tree: parse the text, then read the tree.
void BM_ReadHistoryPageThroughTheTree(benchmark::State &state)
{
    const std::string text = historyText();
    for (auto _ : state) {
        const MessagePage page = MessagePage::fromJson(parseJson(text));
        benchmark::DoNotOptimize(page.messages.size());
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.counters["messages_per_second"] =
        benchmark::Counter(static_cast<double>(kMessages), benchmark::Counter::kIsIterationInvariantRate);
    // Seconds a message, printed with an SI prefix ("7.5u" is 7.5 µs).
    state.counters["time_per_message"] = benchmark::Counter(
        static_cast<double>(kMessages),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadHistoryPageThroughTheTree)->Unit(benchmark::kMillisecond);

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
    // Seconds a message, printed with an SI prefix ("7.5u" is 7.5 µs).
    state.counters["time_per_message"] = benchmark::Counter(
        static_cast<double>(kMessages),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadCachedRows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
