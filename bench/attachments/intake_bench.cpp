// Taking in a drop of 20 photos of 20 MB each into a chat's upload tray: each file is described
// from the disk (its length, its type, its picture size from the header) off the UI thread, and
// the tray records the 20 uploads. Reports the wall time of the whole intake, the longest time
// the UI thread's event loop went without a turn while it ran, and the growth of the resident
// memory (no file may be read whole).

#include "core/identity/random_client_id.h"
#include "core/net/qt_http_client.h"
#include "core/net/workspace_scoped_client.h"
#include "core/time/clock.h"
#include "features/attachments/data/attachment_intake.h"
#include "features/attachments/data/attachment_upload_store.h"
#include "features/attachments/data/file_dialog_port.h"
#include "features/attachments/data/http_uploads_api.h"
#include "features/attachments/data/qt_upload_transport.h"
#include "resident_memory.h"
#include "../support/thread_cpu.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

namespace {

using namespace quillora;
using namespace quillora::bench;

constexpr int kPhotos = 20;
constexpr qint64 kPhotoBytes = 20 * 1024 * 1024;
constexpr double kMebibyte = 1024.0 * 1024.0;

class NoDialog final : public FileDialogPort {
public:
    QCoro::Task<QList<QUrl>> chooseFiles(QString, QStringList) override { co_return QList<QUrl>(); }
};

// A real PNG head (a 4000 x 3000 picture's header) grown to 20 MB with zeros the file system
// keeps sparse: the reader must learn the size from the head, as from a camera's photo.
void writePhoto(const QString &path)
{
    QImage head(4000, 3000, QImage::Format_Mono);
    head.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    head.save(&buffer, "PNG");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    file.resize(kPhotoBytes);
}

// The longest time between two turns of the event loop while it lives, in wall time and in the
// thread's own CPU time: on a loaded machine the wall time also counts the time the thread waited
// for a core, the CPU time only the work done between the turns.
class LoopWatch {
public:
    LoopWatch()
    {
        m_since.start();
        m_cpuSince = threadCpuMs();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.nsecsElapsed());
            m_since.restart();
            const double cpu = threadCpuMs();
            m_longestCpu = std::max(m_longestCpu, cpu - m_cpuSince);
            m_cpuSince = cpu;
        });
        m_timer.start(0);
    }
    double longestMs() const { return double(m_longest) / 1e6; }
    double longestCpuMs() const { return m_longestCpu; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
    double m_cpuSince = 0;
    double m_longestCpu = 0;
};

void BM_Drop20PhotosOf20MB(benchmark::State &state)
{
    QTemporaryDir folder;
    QList<DroppedItem> items;
    for (int i = 0; i < kPhotos; ++i) {
        const QString path = folder.filePath(QStringLiteral("IMG_%1.png").arg(i, 4, 10, QLatin1Char('0')));
        writePhoto(path);
        items.append({path, std::nullopt});
    }
    SystemClock clock;
    QtHttpClient inner;
    const QUrl unused(QStringLiteral("http://127.0.0.1:9"));
    WorkspaceScopedClient client(inner, unused, [] { return std::optional<QString>(); });
    HttpUploadsApi api(unused, client, clock);
    NoDialog dialogs;
    AttachmentIntake intake(dialogs, nullptr);

    double longestBlock = 0;
    double longestBlockCpu = 0;
    double slowest = 0;
    const qint64 before = residentBytes();
    ResidentSampler sampler;
    for (auto _ : state) {
        AttachmentUploadStore tray(api, QStringLiteral("c1"), nullptr, {},
                                   [] { return std::optional<QString>(QStringLiteral("t")); },
                                   {intake, QtUploadTransport::factory(clock), clock,
                                    [] { return randomClientId(); }});
        LoopWatch watch;
        QElapsedTimer took;
        took.start();
        const bool taken = QCoro::waitFor(tray.attachDropped(items));
        slowest = std::max(slowest, double(took.nsecsElapsed()) / 1e6);
        longestBlock = std::max(longestBlock, watch.longestMs());
        longestBlockCpu = std::max(longestBlockCpu, watch.longestCpuMs());
        sampler.sample();
        if (!taken || tray.uploads().size() != kPhotos || !tray.uploads().first().file.width)
            state.SkipWithError("the drop was not taken in whole");
        tray.dispose();
    }
    state.counters["slowest_intake_ms"] = slowest;
    state.counters["longest_ui_block_ms"] = longestBlock;
    state.counters["longest_ui_block_cpu_ms"] = longestBlockCpu;
    state.counters["rss_growth_MiB"] = double(sampler.peak() - before) / kMebibyte;
}
BENCHMARK(BM_Drop20PhotosOf20MB)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
