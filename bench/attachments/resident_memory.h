#pragma once
// The process's resident memory for the attachment benchmarks: read now, and sampled every
// millisecond to find the highest value while work runs.

#include <QFile>
#include <QList>
#include <QObject>
#include <QTimer>

#include <algorithm>

#include <unistd.h>

namespace quillora::bench {

inline qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Samples the resident size every millisecond while it lives.
class ResidentSampler {
public:
    ResidentSampler() : m_peak(residentBytes())
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sample(); });
        m_timer.start(1);
    }
    void sample() { m_peak = std::max(m_peak, residentBytes()); }
    qint64 peak() const { return m_peak; }

private:
    QTimer m_timer;
    qint64 m_peak;
};

} // namespace quillora::bench
