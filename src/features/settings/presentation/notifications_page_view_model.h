#pragma once
// The notifications page: the one switch "Звуки в приложении" over the sound settings. Without
// them the switch shows on and is disabled. A value that could not be stored holds for this run
// and the person is told so once, with a caution toast.

#include <QObject>
#include <QPointer>

namespace quillora {

class Overlays;
class SoundSettings;

namespace notifications_texts {
inline const QString kNotSaved = QStringLiteral("Не удалось сохранить настройку звука");
} // namespace notifications_texts

class NotificationsPageViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)

public:
    // `sounds` may be null.
    NotificationsPageViewModel(SoundSettings *sounds, Overlays &overlays,
                               QObject *parent = nullptr);

    bool available() const { return m_available; }
    bool enabled() const;

    // The switch was flipped to `enabled`.
    Q_INVOKABLE void toggle(bool enabled);

signals:
    void changed();

private:
    QPointer<SoundSettings> m_sounds;
    Overlays &m_overlays;
    bool m_available;
};

} // namespace quillora
