#pragma once
// One media player bound to one address: the platform player behind an interface, so the
// screens' players (the video of an attachment, the replay of a gazebo recording) share one
// implementation over Qt Multimedia and their tests script it.
//
//     std::unique_ptr<MediaPlayback> media = createQtMediaPlayback(address);
//     co_await initialiseMedia(*media, clock, std::chrono::seconds(20));
//     media->play();

#include "core/time/clock.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <stdexcept>

namespace quillora {

// The media could not be opened: its message is the player's error description (or the
// time limit's text).
class MediaPlaybackException : public std::runtime_error {
public:
    explicit MediaPlaybackException(const QString &message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

inline const QString kMediaDidNotStart = QStringLiteral("Проигрывание не началось");

class MediaPlayback : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Loaded (or buffered): the media is open and its duration known.
    virtual bool isInitialised() const = 0;
    virtual bool isPlaying() const = 0;
    virtual qint64 positionMs() const = 0;
    virtual qint64 durationMs() const = 0;
    // Empty while there is no error.
    virtual QString errorDescription() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 positionMs) = 0;
signals:
    // Any change of the state above.
    void stateChanged();
};

// Makes the player of one address.
using MediaPlaybackFactory = std::function<std::unique_ptr<MediaPlayback>(const QUrl &address)>;

// Qt Multimedia's player with its audio output, opened on `address`.
std::unique_ptr<MediaPlayback> createQtMediaPlayback(const QUrl &address);

// Completes once `media` is initialised; fails with MediaPlaybackException on its error, when it
// goes, or when `limit` passes first ("Проигрывание не началось").
QCoro::Task<> initialiseMedia(MediaPlayback &media, Clock &clock, Duration limit);

} // namespace quillora
