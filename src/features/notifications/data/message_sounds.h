#pragma once
// The one player of the message sounds, owned by the root and called by every chat's timeline:
// `received` for a live message from someone else, `sent` when the outbox committed one of the
// user's messages. Both return at once; the sound plays asynchronously.
//
// Whether a sound plays: not once muted, nor while the user's switch is off (the id is then
// not remembered, so a later report of it is judged afresh); each message id gets one turn,
// whichever sound asks first (the last 256 ids are remembered); nothing while the application
// is not in front (the id keeps its turn); and each sound at most once per 400 ms. A sound still
// loading when the application leaves the front or the switch goes off stays silent. Two failed
// attempts in a row mute every sound for the rest of the run.

#include "core/async/subscriptions.h"
#include "core/time/clock.h"
#include "core/util/bounded_fifo_set.h"
#include "features/messages/data/message_sound_player.h"
#include "features/notifications/data/app_in_front.h"
#include "features/notifications/data/sound_output.h"
#include "features/notifications/data/sound_settings.h"

#include <QObject>

#include <map>

namespace quillora {

class MessageSounds : public QObject, public MessageSoundPlayer {
    Q_OBJECT
public:
    static constexpr std::size_t kRememberedIds = 256;
    static constexpr Duration kMinimumInterval = std::chrono::milliseconds(400);
    static constexpr int kFailuresToMute = 2;

    MessageSounds(AppInFront &inFront, SoundOutput &output, SoundSettings &settings, Clock &clock,
                  QObject *parent = nullptr);

    void received(const QString &messageId) override;
    void sent(const QString &messageId) override;
    // Stops following `inFront`, plays nothing more and releases the output's players.
    QCoro::Task<> dispose();

    bool isMuted() const { return m_muted; }
    quint64 frontGeneration() const { return m_frontGeneration; }

private:
    void play(MessageSound sound, const QString &messageId);
    QCoro::Task<> attempt(MessageSound sound, quint64 generation);
    void onInFront(bool inFront);

    AppInFront &m_inFront;
    SoundOutput &m_output;
    SoundSettings &m_settings;
    Clock &m_clock;
    Subscriptions m_subscriptions;
    quint64 m_frontGeneration = 0;
    BoundedFifoSet<QString> m_recentIds{kRememberedIds}; // ids that had their turn
    std::map<MessageSound, Instant> m_lastPlayed;
    int m_failures = 0;
    bool m_muted = false;
    bool m_disposed = false;
};

} // namespace quillora
