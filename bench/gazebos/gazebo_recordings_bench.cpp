// The recording player's work per media update and the history's merge of a page, at sizes a
// long meeting reaches: a two-hour transcript of 3,000 lines whose active line follows the
// playhead (run on every position change, so within a frame: goal under 1 ms), the lanes of
// 2,000 stretches rebuilt by a poll (goal under 5 ms), and a page of 50 sessions merged into a
// list of 2,000 (goal under 1 ms).

#include "features/gazebos/recordings/recording_player_lists.h"
#include "features/gazebos/recordings/recording_session_pager.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace quillora;

constexpr int kLines = 3000;
constexpr qint64 kLineMs = 2400;

QList<RecordingTranscriptSegment> transcript()
{
    QList<RecordingTranscriptSegment> lines;
    for (int i = 0; i < kLines; ++i) {
        RecordingTranscriptSegment line;
        line.id = QStringLiteral("l%1").arg(i);
        line.memberUserId = QStringLiteral("u%1").arg(i % 7);
        line.speakerDisplayName = QStringLiteral("Участник %1").arg(i % 7);
        line.text = QStringLiteral("Реплика номер %1 о ходе работ").arg(i);
        line.sessionStartMs = DecimalInteger(i * kLineMs);
        line.sessionEndMs = DecimalInteger((i + 1) * kLineMs);
        lines.append(line);
    }
    return lines;
}

void ActiveLineFollowsThePlayhead(benchmark::State &state)
{
    RecordingLinesModel lines;
    lines.setSegments(transcript(), 0);
    qint64 position = 0;
    for (auto _ : state) {
        position = (position + 250) % (kLines * kLineMs);
        lines.setPosition(position);
        benchmark::DoNotOptimize(lines.firstActive());
    }
}
BENCHMARK(ActiveLineFollowsThePlayhead)->Unit(benchmark::kMicrosecond);

void LanesOfAPoll(benchmark::State &state)
{
    QList<RecordingSpeechSegment> segments;
    for (int i = 0; i < 2000; ++i) {
        RecordingSpeechSegment s;
        s.id = QStringLiteral("s%1").arg(i);
        s.recordingId = QStringLiteral("r");
        s.memberUserId = QStringLiteral("u%1").arg(i % 9);
        s.speakerDisplayName = QStringLiteral("Участник %1").arg(i % 9);
        s.sessionStartMs = DecimalInteger(i * 3000);
        s.sessionEndMs = DecimalInteger(i * 3000 + 2500);
        segments.append(s);
    }
    for (auto _ : state) {
        RecordingLanesModel lanes;
        lanes.setSegments(segments);
        benchmark::DoNotOptimize(lanes.rowCount());
    }
}
BENCHMARK(LanesOfAPoll)->Unit(benchmark::kMillisecond);

void MergeAPage(benchmark::State &state)
{
    QList<GazeboRecordingSessionSummary> held;
    for (int i = 0; i < 2000; ++i)
        held.append({QStringLiteral("s%1").arg(i), GazeboRecordingAvailability::ready,
                     Instant::fromMillis(i)});
    QList<GazeboRecordingSessionSummary> page;
    for (int i = 1975; i < 2025; ++i)
        page.append({QStringLiteral("s%1").arg(i), GazeboRecordingAvailability::ready,
                     Instant::fromMillis(i)});
    for (auto _ : state) {
        state.PauseTiming();
        RecordingSessionRows rows;
        rows.merge(held);
        state.ResumeTiming();
        rows.merge(page);
        benchmark::DoNotOptimize(rows.rowCount());
    }
}
BENCHMARK(MergeAPage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
