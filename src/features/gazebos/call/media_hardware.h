#pragma once
// The machine's media devices as the media client sees and uses them.
//
// Contract:
// - `enumerateDevices` lists every device the client knows, in the platform's order. A device
//   has the platform's id, its label and a kind: "audioinput" (microphones) and "audiooutput"
//   (speakers, headsets); other kinds, if listed, are ignored by the call.
// - `devicesChanged` fires after the system's device set changed, with the full list again.
// - The selected input and output ids are the devices the client captures from and plays to;
//   they start at the system's defaults (none when there is no such device) and change only
//   through `selectAudioInput` / `selectAudioOutput`, which emit `selectionChanged`. The
//   client's audio pipeline follows that signal.
// - Everything runs on the UI thread.

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace quillora {

struct MediaDeviceInfo {
    QString deviceId;
    QString label;
    QString kind;

    static inline const QString kAudioInput = QStringLiteral("audioinput");
    static inline const QString kAudioOutput = QStringLiteral("audiooutput");

    bool operator==(const MediaDeviceInfo &) const = default;
};

class MediaHardware : public QObject {
    Q_OBJECT
public:
    explicit MediaHardware(QObject *parent = nullptr);

    virtual QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() = 0;
    virtual std::optional<QString> selectedAudioInputId() const = 0;
    virtual std::optional<QString> selectedAudioOutputId() const = 0;
    virtual void selectAudioInput(const MediaDeviceInfo &device) = 0;
    virtual void selectAudioOutput(const MediaDeviceInfo &device) = 0;

    // The devices of `kind` among `devices`, in order.
    static QList<MediaDeviceInfo> ofKind(const QList<MediaDeviceInfo> &devices,
                                         const QString &kind);

signals:
    void devicesChanged(const QList<MediaDeviceInfo> &devices);
    void selectionChanged();
};

} // namespace quillora
