// Hot paths of the core: identifier generation and compact JSON writing.

#include "core/identity/uuid_v7_generator.h"
#include "core/json/json.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quillora;

// The shared generator's usual case: many identifiers within one millisecond.
void uuidV7Generate(benchmark::State &state)
{
    // Made once outside the timed loop, so its construction is not measured and whatever state it
    // keeps carries over from one identifier to the next.
    UuidV7Generator generator(&UuidV7Generator::systemMillis);
    for (auto _ : state)
        benchmark::DoNotOptimize(generator.generate());
}
BENCHMARK(uuidV7Generate);

// A new millisecond on every call, so every identifier draws fresh secure entropy.
void uuidV7GenerateFreshEntropy(benchmark::State &state)
{
    qint64 now = 1'767'225'600'000;
    // The clock callback returns the old value and then steps it, giving 1'767'225'600'000, then
    // 1'767'225'600'001 and so on, however fast the loop runs. It holds `now` by reference, so
    // `now` has to be declared before the generator and outlive it.
    UuidV7Generator generator([&now] { return now++; });
    for (auto _ : state)
        benchmark::DoNotOptimize(generator.generate());
}
BENCHMARK(uuidV7GenerateFreshEntropy);

// A message-sized object of about 1 KB with nested members, non-ASCII text and numbers.
Json sampleMessage()
{
    Json message = Json::object();
    message["id"] = "0190f3a2-7c41-7b2e-9d3a-5f0e1c2b3a49";
    message["chatId"] = "c-4411";
    message["senderId"] = "u-1027";
    message["clientId"] = "0190f3a2-7c41-7b2e-9d3a-5f0e1c2b3a4a";
    message["sequence"] = 184'467;
    message["version"] = 3;
    message["createdAt"] = "2026-01-02T03:04:05.006Z";
    message["text"] = "Привет! Завтра в 10:00 созвон по релизу 1.0.16 — проверьте чек-лист, "
                      "пожалуйста. The build is green; screenshots are attached below. 👍";
    // Nothing here checks these ranges against the text. They only give the writer nested objects
    // with small integers.
    message["mentions"] = Json::array({Json{{"userId", "u-2048"}, {"offset", 0}, {"length", 6}},
                                       Json{{"userId", "u-4096"}, {"offset", 20}, {"length", 5}}});
    // The keys are emoji, so multi-byte text reaches the writer in member names as well as in
    // values.
    message["reactions"] = Json{{"👍", 4}, {"❤", 2}, {"🎉", 1}};
    message["attachments"] = Json::array({Json{{"id", "a-1"},
                                               {"name", "screenshot-2026-01-02.png"},
                                               {"size", 482'113},
                                               {"width", 1920},
                                               {"height", 1080},
                                               {"mime", "image/png"}}});
    message["thread"] = Json{{"replyCount", 12}, {"lastReplyAt", "2026-01-02T04:00:00.000Z"},
                             {"participants", Json::array({"u-1027", "u-2048", "u-4096"})}};
    message["linkPreview"] = Json{{"url", "https://example.com/releases/1.0.16"},
                                  {"title", "Release 1.0.16"},
                                  {"description", "Notes, known issues and upgrade steps."},
                                  {"siteName", "example.com"}};
    message["edited"] = false;
    message["pinned"] = true;
    // 7/8 is exact in binary, so the one fractional number has a short decimal form with no
    // rounding tail.
    message["score"] = 0.875;
    return message;
}

void jsonWriteCompact(benchmark::State &state)
{
    // Built before the loop and never changed, so only the writing is timed and every pass writes
    // the same object.
    const Json message = sampleMessage();
    // Kept outside the loop because each text dies with its iteration. It counts bytes, not
    // characters, so a Cyrillic letter in UTF-8 adds two.
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = writeCompact(message);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    // The library divides this total by the measured time to get bytes per second: 2,000
    // iterations of 1,000 bytes would count as 2,000,000.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(jsonWriteCompact);

} // namespace

// The macro supplies `main` and creates no Qt application object, so a benchmark added here must
// not need an event loop.
BENCHMARK_MAIN();
