#pragma once
// The pixel sizes of pictures and videos measured by decoding their bytes, remembered per
// attachment id so every bubble that shows the same attachment takes its proportions at once.
// One memory serves the application (the composition root owns it); it holds the 256 most
// recently used sizes. Decoding runs off the UI thread; everything else runs on it.

#include "core/util/ordered_map.h"

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillora {

// One measurement in progress. It ends once: when the picture is decoded (the size is
// remembered, then the completion runs), when decoding fails (nothing runs), or when cancelled
// (the completion never runs, even if decoding finishes later). Copies share the measurement.
class MediaMeasurement {
public:
    const QString &key() const;
    bool isDone() const;
    void cancel();

private:
    friend class MediaShapes;
    struct State {
        QString key;
        std::function<void()> onDone;
        bool done = false;
    };
    explicit MediaMeasurement(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

class MediaShapes : public QObject {
    Q_OBJECT

public:
    static constexpr int kCapacity = 256;

    explicit MediaShapes(QObject *parent = nullptr);

    // The remembered size of `key`, which becomes the most recently used; none when unknown.
    std::optional<QSize> of(const QString &key);
    // Stores `size` as the most recently used entry of `key`; beyond 256 entries the least
    // recently used goes.
    void remember(const QString &key, QSize size);
    // Starts decoding `bytes` as a picture (the first frame, turned upright as the picture says).
    MediaMeasurement measure(const QString &key, QByteArray bytes, std::function<void()> onDone);

    int size() const { return static_cast<int>(m_sizes.size()); }
    // Decodings still running, cancelled ones included.
    int decodingCount() const { return m_decoding; }

    // The first frame's size, or none when the bytes are no picture. Blocking: call off the UI
    // thread.
    static std::optional<QSize> decodeSize(const QByteArray &bytes);

private:
    OrderedMap<QString, QSize> m_sizes; // least recently used first
    int m_decoding = 0;
};

} // namespace quillora
