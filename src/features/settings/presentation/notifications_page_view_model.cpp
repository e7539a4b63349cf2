/*
 * Puts the sound settings behind one switch: flips go to the settings as requests, and their
 * signals come back as a property change or a toast.
 */
#include "features/settings/presentation/notifications_page_view_model.h"

#include "features/notifications/data/sound_settings.h"
#include "ui/kit/overlays.h"

namespace quillora {

NotificationsPageViewModel::NotificationsPageViewModel(SoundSettings *sounds, Overlays &overlays,
                                                       QObject *parent)
    : QObject(parent), m_sounds(sounds), m_overlays(overlays), m_available(sounds != nullptr)
{
    if (!sounds)
        return;
    connect(sounds, &SoundSettings::changed, this, &NotificationsPageViewModel::changed);
    connect(sounds, &SoundSettings::notSaved, this, [this] {
        m_overlays.showToast(notifications_texts::kNotSaved, AppToastTone::Caution);
    });
}

bool NotificationsPageViewModel::enabled() const
{
    // The guarded pointer also turns null if the settings are destroyed later; the switch then
    // reads as on, and flips are ignored.
    return m_sounds ? m_sounds->enabled() : true;
}

void NotificationsPageViewModel::toggle(bool enabled)
{
    if (m_sounds)
        m_sounds->requestEnabled(enabled);
}

} // namespace quillora

#include "moc_notifications_page_view_model.cpp"
