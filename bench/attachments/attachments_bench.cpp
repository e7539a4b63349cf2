// The upload path: a 100,000,000-byte file granted by the loopback workspace server, streamed
// to the fake storage in one PUT and completed; the storage hashes the body and keeps none of
// it, so the resident figures are the client's. Reports the same figures.
//
// The download path: a 100,000,000-byte file fetched through the loopback workspace server's
// redirect from the fake storage (the largest file the downloader accepts), with a declared
// length and chunked without one, into memory (what is shown in place) and into a file on disk
// (what is saved). Reports throughput and the process's resident memory: the highest value
// sampled during the runs and the growth over the resident size before them. Rates are taken over
// the wall time: the transfer is spread over the network thread, the file writer and this one,
// and the CPU time of this thread alone would leave out the work of the other two.

#include "core/net/qt_http_client.h"
#include "core/net/workspace_scoped_client.h"
#include "core/time/clock.h"
#include "fake_server_attachments.h"
#include "fake_server_uploads.h"
#include "features/attachments/data/attachment_downloader.h"
#include "features/attachments/data/http_uploads_api.h"
#include "features/attachments/data/qt_upload_transport.h"
#include "resident_memory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

namespace {

using namespace quillora;
using namespace quillora::test;
using namespace quillora::bench;

constexpr qint64 kFileBytes = AttachmentDownloader::kByteLimit;
constexpr double kMiB = 1024.0 * 1024.0;

// The resident memory before the run, its peak and the growth, in MiB.
void reportResidentMemory(benchmark::State &state, qint64 before, const ResidentSampler &sampler)
{
    state.counters["rss_before_MiB"] = double(before) / kMiB;
    state.counters["rss_peak_MiB"] = double(sampler.peak()) / kMiB;
    state.counters["rss_growth_MiB"] = double(sampler.peak() - before) / kMiB;
}

void download(benchmark::State &state, bool chunked)
{
    FakeWorkspaceServer server;
    FakeStorageServer storage;
    FakeAttachmentsState &files = installAttachmentRoutes(server, &storage);
    storage.putGenerated(QStringLiteral("/files/big"), kFileBytes, chunked);
    files.stored.insert(QStringLiteral("big"), QStringLiteral("/files/big"));
    SystemClock clock;
    QtHttpClient inner;
    WorkspaceScopedClient client(inner, server.baseUrl(),
                                 [] { return std::optional<QString>(QStringLiteral("w1")); });
    AttachmentDownloader downloader(server.baseUrl(), client, clock);
    const QString url = QStringLiteral("/v1/attachments/big/download");

    const qint64 before = residentBytes();
    ResidentSampler sampler;
    for (auto _ : state) {
        const QByteArray bytes = QCoro::waitFor(downloader.fetch(url, QStringLiteral("tok")));
        sampler.sample();
        if (bytes.size() != kFileBytes)
            state.SkipWithError("short download");
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    reportResidentMemory(state, before, sampler);
}

void BM_Download100MBDeclaredLength(benchmark::State &state)
{
    download(state, false);
}
BENCHMARK(BM_Download100MBDeclaredLength)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Download100MBChunked(benchmark::State &state)
{
    download(state, true);
}
BENCHMARK(BM_Download100MBChunked)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Saved: streamed into a file in a folder on disk, as the save action does.
void saveToDisk(benchmark::State &state, bool chunked)
{
    FakeWorkspaceServer server;
    FakeStorageServer storage;
    FakeAttachmentsState &files = installAttachmentRoutes(server, &storage);
    storage.putGenerated(QStringLiteral("/files/big"), kFileBytes, chunked);
    files.stored.insert(QStringLiteral("big"), QStringLiteral("/files/big"));
    SystemClock clock;
    QtHttpClient inner;
    WorkspaceScopedClient client(inner, server.baseUrl(),
                                 [] { return std::optional<QString>(QStringLiteral("w1")); });
    AttachmentDownloader downloader(server.baseUrl(), client, clock);
    const QString url = QStringLiteral("/v1/attachments/big/download");
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("quillora-download-bench-XXXXXX")));

    const qint64 before = residentBytes();
    ResidentSampler sampler;
    for (auto _ : state) {
        const QString path =
            QCoro::waitFor(downloader.fetchToFile(url, QStringLiteral("tok"), folder.path()));
        sampler.sample();
        if (QFileInfo(path).size() != kFileBytes)
            state.SkipWithError("short download");
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    reportResidentMemory(state, before, sampler);
}

void BM_Save100MBDeclaredLength(benchmark::State &state)
{
    saveToDisk(state, false);
}
BENCHMARK(BM_Save100MBDeclaredLength)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Save100MBChunked(benchmark::State &state)
{
    saveToDisk(state, true);
}
BENCHMARK(BM_Save100MBChunked)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A file of `size` bytes in the temporary folder, written in pieces.
QString writeUploadFile(qint64 size)
{
    const QString path = QDir::temp().filePath(QStringLiteral("quillora-upload-bench.bin"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    const QByteArray piece(1 << 20, 'q');
    for (qint64 written = 0; written < size; written += piece.size())
        file.write(piece.constData(), std::min<qint64>(piece.size(), size - written));
    file.close();
    return path;
}

void BM_Upload100MB(benchmark::State &state)
{
    FakeWorkspaceServer server;
    FakeUploadStorage storage;
    storage.keepLimit = 0;
    installUploadsRoutes(server, storage);
    const QString token = QStringLiteral("bench-token");
    SystemClock clock;
    QtHttpClient inner;
    WorkspaceScopedClient client(inner, server.baseUrl(),
                                 [] { return std::optional<QString>(QStringLiteral("w1")); });
    HttpUploadsApi api(server.baseUrl(), client, clock);
    PickedFile file;
    file.name = QStringLiteral("big.bin");
    file.byteSize = kFileBytes;
    file.locator = writeUploadFile(kFileBytes);

    const qint64 before = residentBytes();
    ResidentSampler sampler;
    for (auto _ : state) {
        const auto grant = QCoro::waitFor(api.createGrant(file.mimeType, file.name, token,
                                                          file.byteSize));
        auto transport = std::make_shared<QtUploadTransport>(clock);
        QCoro::waitFor(transport->put(file, grant.headers, [&](qint64) { sampler.sample(); },
                                      grant.uploadUrl));
        const auto stored = QCoro::waitFor(api.complete(grant.id, token));
        sampler.sample();
        if (stored.byteSize != kFileBytes)
            state.SkipWithError("short upload");
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    reportResidentMemory(state, before, sampler);
    QFile::remove(file.locator);
}
BENCHMARK(BM_Upload100MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // A GUI application: the picture benchmark hands its decoded pictures to the scene graph's
    // texture factory, which needs the platform integration (offscreen when no display is set).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
