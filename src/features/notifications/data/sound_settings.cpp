/*
 * Holds the switch in memory and brings it in line with the store. `m_loadedUserId` names the user
 * whose choice is held, so `reload` reads once until the user changes, and `m_generation` lets a
 * finished read apply its value only if no later load or change has begun.
 */
#include "features/notifications/data/sound_settings.h"

#include "core/async/spawn.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSoundSettings, "quillora.sounds")

namespace quillora {

SoundSettings::SoundSettings(UserIdReader userIdReader, SharedPreferencesSoundStore &store,
                             QObject *parent)
    : QObject(parent), m_userIdReader(std::move(userIdReader)), m_store(store)
{
    spawn(reload(), "sound settings load");
}

QCoro::Task<> SoundSettings::reload()
{
    const QString userId = m_userIdReader ? m_userIdReader() : QString();
    if (userId.isEmpty() || m_loadedUserId == userId)
        co_return;
    // Set before the await, so a second `reload` for the same user returns at once while the read
    // is under way.
    m_loadedUserId = userId;
    const quint64 generation = m_generation.begin();
    // Puts the switch back to on, so the previous user's choice is not shown during the read.
    apply(true);

    QPointer self(this);
    std::optional<bool> stored;
    try {
        stored = co_await m_store.read(userId);
    } catch (const std::exception &error) {
        qCInfo(lcSoundSettings).noquote()
            << "[sounds] preference unreadable, using the default:" << error.what();
    }
    if (!self || !m_generation.isCurrent(generation) || !stored)
        co_return;
    apply(*stored);
}

QCoro::Task<> SoundSettings::setEnabled(bool enabled)
{
    // Begun even when the value stays the same: choosing on while a stored off is still being read
    // keeps the switch on.
    m_generation.begin();
    if (enabled == m_enabled)
        co_return;
    apply(enabled);
    const QString userId = m_userIdReader ? m_userIdReader() : QString();
    if (userId.isEmpty())
        co_return;
    // Marks the user as loaded, so a later `reload` does not replace this choice with a stored
    // one.
    m_loadedUserId = userId;
    QPointer self(this);
    try {
        co_await m_store.write(userId, enabled);
    } catch (const std::exception &error) {
        qCInfo(lcSoundSettings).noquote() << "[sounds] preference not saved:" << error.what();
        if (self)
            emit self->notSaved();
    }
}

void SoundSettings::requestEnabled(bool enabled)
{
    spawn(setEnabled(enabled), "sound switch");
}

void SoundSettings::apply(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit changed();
}

} // namespace quillora

#include "moc_sound_settings.cpp"
