#pragma once
// The audio devices dialog of a call: the microphones and outputs, the switch to one of them
// (one at a time, with its error text), the microphone notices, the live microphone level and
// the call's sound volume. Made when the dialog opens, disposed when it closes; it follows the
// audio device manager and the call controller.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <optional>

namespace quillora {

class GazeboCallController;

class GazeboAudioDevicesModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString content READ content NOTIFY changed)
    Q_PROPERTY(QString microphoneNotice READ microphoneNotice NOTIFY changed)
    Q_PROPERTY(QString microphoneNoticeText READ microphoneNoticeText NOTIFY changed)
    Q_PROPERTY(bool retryMicrophoneEnabled READ retryMicrophoneEnabled NOTIFY changed)
    Q_PROPERTY(bool pending READ pending NOTIFY changed)
    Q_PROPERTY(QString pendingKey READ pendingKey NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QVariantList inputs READ inputs NOTIFY changed)
    Q_PROPERTY(QVariantList outputs READ outputs NOTIFY changed)
    Q_PROPERTY(bool choosingAllowed READ choosingAllowed NOTIFY changed)
    Q_PROPERTY(double meterLevel READ meterLevel NOTIFY levelChanged)
    Q_PROPERTY(QString meterAccessibleName READ meterAccessibleName NOTIFY levelChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY changed)
    Q_PROPERTY(bool volumeEnabled READ volumeEnabled NOTIFY changed)
public:
    explicit GazeboAudioDevicesModel(GazeboCallController &controller, QObject *parent = nullptr);
    ~GazeboAudioDevicesModel() override;

    // "loading", "failed" or "devices".
    QString content() const;
    // "", "permission" or "unavailable" (no notice for an error text here).
    QString microphoneNotice() const;
    QString microphoneNoticeText() const;
    bool retryMicrophoneEnabled() const;
    bool pending() const { return m_pending.has_value(); }
    QString pendingKey() const { return m_pending.value_or(QString()); }
    QString errorText() const { return m_error.value_or(QString()); }
    // Rows {id, label, selected}.
    QVariantList inputs() const;
    QVariantList outputs() const;
    bool choosingAllowed() const;
    // The level × 5 within 0..1 while the microphone is on, else 0.
    double meterLevel() const;
    QString meterAccessibleName() const;
    // The volume of the call's sound, 0 to 1, as the call plays it.
    double volume() const;
    void setVolume(double volume);
    bool volumeEnabled() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void select(const QString &deviceId, bool input);
    Q_INVOKABLE void retryMicrophone();
    Q_INVOKABLE void openMicrophoneSettings();

    QCoro::Task<> runSelect(QString deviceId, bool input);
    QCoro::Task<> runOpenMicrophoneSettings();
    void dispose();

signals:
    void changed();
    void levelChanged();

private:
    GazeboCallController &m_controller;
    QList<QMetaObject::Connection> m_connections;
    std::optional<QString> m_pending;
    std::optional<QString> m_error;
    bool m_disposed = false;
};

} // namespace quillora
