#pragma once
// A media player interface (the shared `MediaPlayback`, or one that extends it) served by Qt
// Multimedia's engine: every player of the client answers the common questions the same way,
// and one that adds more (a video's output) reaches the engine through `engine()`.

#include "core/media/qt_media_engine.h"

#include <QUrl>

namespace quillora {

template <class Interface>
class QtEnginePlayback : public Interface {
public:
    explicit QtEnginePlayback(const QUrl &address)
        : m_engine(address, this, [this] { emit this->stateChanged(); })
    {
    }

    bool isInitialised() const override { return m_engine.isInitialised(); }
    bool isPlaying() const override { return m_engine.isPlaying(); }
    qint64 positionMs() const override { return m_engine.positionMs(); }
    qint64 durationMs() const override { return m_engine.durationMs(); }
    QString errorDescription() const override { return m_engine.errorDescription(); }
    void play() override { m_engine.play(); }
    void pause() override { m_engine.pause(); }
    void seek(qint64 positionMs) override { m_engine.seek(positionMs); }

protected:
    QtMediaEngine &engine() { return m_engine; }

private:
    QtMediaEngine m_engine;
};

} // namespace quillora
