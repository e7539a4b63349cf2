// Reading message history: 10,000 messages from JSON text, as history replies or the timeline
// cache hand them over. Prints messages per second and the time a message takes.
//
// A history reply is read only up to the reply cap (1 MiB): the 10,000 messages come as the
// largest pages a reply can carry (1,000 messages, as a recovery page asks for), read one after
// another through one parser, as the client reads them. The one page of all 10,000 messages
// (several times the cap, so never a reply) is kept for comparison.

#include "features/messages/domain/link_finder.h"
#include "features/messages/domain/message.h"
#include "features/messages/domain/message_page.h"
#include "message_fixtures.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace quillora;
using quillora::bench::messageJson;

namespace {

constexpr int kMessages = 10'000;
constexpr int kMessagesPerReply = 1'000;

// The page text of messages [first, first + count).
std::string historyText(int first = 0, int count = kMessages)
{
    Json messages = Json::array();
    for (int i = first; i < first + count; ++i)
        messages.push_back(messageJson(i));
    Json page = {{"messages", std::move(messages)}, {"olderCursor", "c-older"}, {"chatSequence", kMessages}};
    return writeCompact(page);
}

// The 10,000 messages as replies of kMessagesPerReply messages, each within the reply cap.
std::vector<std::string> replyTexts()
{
    std::vector<std::string> texts;
    for (int first = 0; first < kMessages; first += kMessagesPerReply) {
        texts.push_back(historyText(first, kMessagesPerReply));
        if (texts.back().size() > kMaxJsonObjectBytes)
            throw std::runtime_error("a benchmark reply is over the reply cap");
    }
    return texts;
}

// Text to messages: parse each reply's text and read every message, as history replies are read.
void BM_ReadHistoryPageFromText(benchmark::State &state)
{
    const std::vector<std::string> texts = replyTexts();
    std::int64_t bytes = 0;
    for (const std::string &text : texts)
        bytes += static_cast<std::int64_t>(text.size());
    for (auto _ : state) {
        for (const std::string &text : texts) {
            const MessagePage page = MessagePage::fromText(text);
            benchmark::DoNotOptimize(page.messages.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["messages_per_second"] =
        benchmark::Counter(static_cast<double>(kMessages), benchmark::Counter::kIsIterationInvariantRate);
    // Seconds a message, printed with an SI prefix ("7.5u" is 7.5 µs).
    state.counters["time_per_message"] = benchmark::Counter(
        static_cast<double>(kMessages),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadHistoryPageFromText)->Unit(benchmark::kMillisecond);

// All 10,000 messages in one page of several megabytes: over the reply cap, so the parser grows
// for it and is not kept.
void BM_ReadOversizedPageFromText(benchmark::State &state)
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
BENCHMARK(BM_ReadOversizedPageFromText)->Unit(benchmark::kMillisecond);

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

// Links of a message that is one link followed by a run of closing brackets, as a message
// "https://a.bc)))…" typed or pasted by anyone: the time grows with the length, not with its
// square (100 kB is the last line).
void BM_FindLinksInBracketRun(benchmark::State &state)
{
    const QString text = QStringLiteral("https://a.bc")
                         + QString(static_cast<qsizetype>(state.range(0)), u')');
    for (auto _ : state) {
        const QList<LinkSpan> links = findLinks(text);
        benchmark::DoNotOptimize(links.size());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_FindLinksInBracketRun)
    ->RangeMultiplier(4)
    ->Range(1'600, 102'400)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
