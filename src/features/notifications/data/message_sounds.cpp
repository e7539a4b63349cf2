/*
 * Puts each report through the checks in `play` and then spawns `attempt`, which gives the output
 * a predicate to ask again before the sound starts. `onInFront` raises `m_frontGeneration` each
 * time the application leaves the front, so an attempt begun before that stays silent even if the
 * application is back by the time its clip is ready.
 */
#include "features/notifications/data/message_sounds.h"

#include "core/async/spawn.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcMessageSounds, "quillora.sounds")

namespace quillora {

MessageSounds::MessageSounds(AppInFront &inFront, SoundOutput &output, SoundSettings &settings,
                             Clock &clock, QObject *parent)
    : QObject(parent), m_inFront(inFront), m_output(output), m_settings(settings), m_clock(clock)
{
    m_subscriptions += connect(&m_inFront, &AppInFront::changed, this,
                               [this](bool inFront) { onInFront(inFront); });
}

void MessageSounds::received(const QString &messageId)
{
    play(MessageSound::Received, messageId);
}

void MessageSounds::sent(const QString &messageId)
{
    play(MessageSound::Sent, messageId);
}

QCoro::Task<> MessageSounds::dispose()
{
    if (m_disposed)
        co_return;
    // Set before the await, so reports that arrive while the output is being released are dropped.
    m_disposed = true;
    m_subscriptions.clear();
    co_await m_output.dispose();
}

void MessageSounds::onInFront(bool inFront)
{
    if (!inFront)
        ++m_frontGeneration;
}

void MessageSounds::play(MessageSound sound, const QString &messageId)
{
    if (m_disposed || m_muted || !m_settings.enabled())
        return;
    if (!m_recentIds.insert(messageId))
        return; // each message gets one turn, whichever sound asked first
    if (!m_inFront.value())
        return;

    const Instant now = m_clock.now();
    // Each sound has its own time: one accepted at 1000 ms silences the same sound up to 1399 ms,
    // and at 1400 ms it may play again. A refused report leaves the stored time alone.
    if (const auto last = m_lastPlayed.find(sound);
        last != m_lastPlayed.end() && now - last->second < kMinimumInterval) {
        return;
    }
    m_lastPlayed[sound] = now;
    spawn(attempt(sound, m_frontGeneration), "message sound");
}

QCoro::Task<> MessageSounds::attempt(MessageSound sound, quint64 generation)
{
    QPointer self(this);
    // Holds a guarded pointer, since the output may ask after this object is gone.
    const SoundOutput::Admitted admitted = [self, generation] {
        return self && !self->m_disposed && self->m_settings.enabled()
               && self->m_frontGeneration == generation;
    };
    QString failure;
    try {
        co_await m_output.play(sound, admitted);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    // Null means that nothing was thrown; an attempt that the predicate kept silent also ends here
    // and resets the count.
    if (failure.isNull()) {
        m_failures = 0;
        co_return;
    }
    ++m_failures;
    qCInfo(lcMessageSounds).noquote()
        << QStringLiteral("[sounds] %1 failed: %2").arg(toName(sound), failure);
    if (m_failures >= kFailuresToMute && !m_muted) {
        m_muted = true;
        qCInfo(lcMessageSounds).noquote()
            << "[sounds] muted for this session after repeated failures";
    }
}

} // namespace quillora

#include "moc_message_sounds.cpp"
