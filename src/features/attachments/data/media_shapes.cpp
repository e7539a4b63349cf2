/*
 * Measures pictures by decoding their bytes on a worker and keeps the sizes in a bounded map
 * ordered by recency. Each measurement is a spawned task whose outcome goes to a closure sharing
 * one state object with the caller's handle, so cancelling and finishing both work through that
 * state's done flag. The map and the decoding counter have no lock and rely on being touched from
 * the UI thread alone.
 */
#include "features/attachments/data/media_shapes.h"

#include "core/async/spawn.h"
#include "core/storage/sqlite_database.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPointer>

namespace quillora {

namespace {

// Decodes on a worker and hands the outcome back on the UI thread.
QCoro::Task<> runMeasurement(QByteArray bytes, std::function<void(std::optional<QSize>)> finish)
{
    auto decode = [bytes = std::move(bytes)] { return MediaShapes::decodeSize(bytes); };
    std::optional<QSize> size;
    try {
        size = co_await runBlocking(std::move(decode));
    } catch (const std::exception &) {
        // A decoder exception counts as no picture, so finish still runs and the decoding count
        // comes back down.
        size.reset();
    }
    finish(size);
}

} // namespace

const QString &MediaMeasurement::key() const
{
    return m_state->key;
}

bool MediaMeasurement::isDone() const
{
    return m_state->done;
}

void MediaMeasurement::cancel()
{
    m_state->done = true;
    m_state->onDone = nullptr;
}

MediaShapes::MediaShapes(QObject *parent) : QObject(parent) {}

std::optional<QSize> MediaShapes::of(const QString &key)
{
    // Taking the entry out and inserting it again moves it to the most recently used end.
    auto size = m_sizes.take(key);
    if (size)
        m_sizes.insert(key, *size);
    return size;
}

void MediaShapes::remember(const QString &key, QSize size)
{
    m_sizes.remove(key);
    m_sizes.insert(key, size);
    while (m_sizes.size() > kCapacity)
        m_sizes.remove(m_sizes.begin()->first);
}

MediaMeasurement MediaShapes::measure(const QString &key, QByteArray bytes,
                                      std::function<void()> onDone)
{
    auto state = std::make_shared<MediaMeasurement::State>();
    state->key = key;
    state->onDone = std::move(onDone);
    QPointer self(this);
    ++m_decoding;
    auto finish = [self, state](std::optional<QSize> size) {
        if (self)
            --self->m_decoding;
        if (state->done)
            return; // cancelled
        state->done = true;
        auto onDone = std::exchange(state->onDone, nullptr);
        if (!size || !self)
            return;
        // Stored before the completion runs, so onDone can already read the size through of().
        self->remember(state->key, *size);
        if (onDone)
            onDone();
    };
    spawn(runMeasurement(std::move(bytes), std::move(finish)), "media measurement");
    return MediaMeasurement(state);
}

std::optional<QSize> MediaShapes::decodeSize(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A 4000 by 3000 photo whose metadata asks for a quarter turn is read as 3000 by 4000, which
    // is the shape people see.
    reader.setAutoTransform(true);
    const QImage frame = reader.read();
    if (frame.isNull())
        return std::nullopt;
    return frame.size();
}

} // namespace quillora

#include "moc_media_shapes.cpp"
