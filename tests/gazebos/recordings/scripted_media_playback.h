#pragma once
// A media player the test drives: it records what the code under test asked of it (seeks,
// plays, pauses) and changes only when told (initialised, an error, a position).
//
//     ScriptedMedia media;                      // the factory hands out ScriptedPlayback objects
//     RecordingPlayerModel player(..., media.factory(), clock);
//     media.last()->initialise();               // the open completes
//     media.last()->moveTo(5000);               // playback reached 5 s

#include "core/media/media_playback.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace quillora::test {

class ScriptedPlayback final : public MediaPlayback {
public:
    // The log is shared: a player released later (deleteLater) may outlive its test.
    ScriptedPlayback(QUrl address, std::shared_ptr<QStringList> log)
        : m_address(std::move(address)), m_log(std::move(log))
    {
    }
    ~ScriptedPlayback() override { m_log->append(QStringLiteral("dispose")); }

    bool isInitialised() const override { return m_initialised; }
    bool isPlaying() const override { return m_playing; }
    qint64 positionMs() const override { return m_position; }
    qint64 durationMs() const override { return m_duration; }
    QString errorDescription() const override { return m_error; }
    void play() override
    {
        m_log->append(QStringLiteral("play"));
        m_playing = true;
        emit stateChanged();
    }
    void pause() override
    {
        m_log->append(QStringLiteral("pause"));
        if (!m_playing)
            return;
        m_playing = false;
        emit stateChanged();
    }
    void seek(qint64 positionMs) override
    {
        m_log->append(QStringLiteral("seek %1").arg(positionMs));
        m_position = positionMs;
        emit stateChanged();
    }

    // --- the test's side
    const QUrl &address() const { return m_address; }
    void initialise(qint64 durationMs = 600000)
    {
        m_initialised = true;
        m_duration = durationMs;
        emit stateChanged();
    }
    void fail(const QString &description = QStringLiteral("decoder error"))
    {
        m_error = description;
        m_playing = false;
        emit stateChanged();
    }
    void moveTo(qint64 positionMs)
    {
        m_position = positionMs;
        emit stateChanged();
    }

private:
    QUrl m_address;
    std::shared_ptr<QStringList> m_log;
    bool m_initialised = false;
    bool m_playing = false;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    QString m_error;
};

// Makes the scripted players and keeps a log of what was asked of all of them.
class ScriptedMedia {
public:
    MediaPlaybackFactory factory()
    {
        return [this](const QUrl &address) {
            shared->append(QStringLiteral("open ") + address.toString());
            auto media = std::make_unique<ScriptedPlayback>(address, shared);
            made.append(QPointer<ScriptedPlayback>(media.get()));
            return std::unique_ptr<MediaPlayback>(std::move(media));
        };
    }
    ScriptedPlayback *last() const { return made.isEmpty() ? nullptr : made.last().data(); }
    int count() const { return int(made.size()); }

    std::shared_ptr<QStringList> shared = std::make_shared<QStringList>();
    // What was asked of the players, in order ("open <address>", "seek 0", "play", ...).
    QStringList &log = *shared;
    QList<QPointer<ScriptedPlayback>> made;
};

} // namespace quillora::test
