#pragma once
// The full-window video player: downloads the whole file through the attachments scope, plays
// it from a private temporary copy, and shows either the spinner, the picture with its scrubber,
// or the error ("Файл недоступен" for a download failure, else "Не удалось воспроизвести видео",
// with the failure's message below). The copy is deleted on every way out: closed while loading,
// a start failure, a later playback failure, the page closed. What went wrong is written to the
// debug console ("[video] ..."), never to the diagnostics log.

#include "features/attachments/data/video_player_source.h"
#include "features/attachments/domain/attachment.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace quillora {

class AttachmentsScope;

namespace video_player_texts {
inline const QString kUnavailable = QStringLiteral("Файл недоступен");
inline const QString kDidNotPlay = QStringLiteral("Не удалось воспроизвести видео");
} // namespace video_player_texts

class VideoPlayerViewModel : public QObject {
    Q_OBJECT
    // "loading", "ready" or "error".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool showScrubber READ showScrubber NOTIFY changed)
    Q_PROPERTY(double positionMs READ positionMs NOTIFY changed)
    Q_PROPERTY(double durationMs READ durationMs NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName CONSTANT)

public:
    // `scope` may be none ("Файл недоступен"); copies go under `tempFolder`.
    VideoPlayerViewModel(AttachmentsScope *scope, Attachment attachment, QString tempFolder,
                         Clock &clock, VideoPlaybackFactory players, QObject *parent = nullptr);
    ~VideoPlayerViewModel() override;

    Q_INVOKABLE void load();
    QCoro::Task<> loaded();

    QString state() const;
    QString headline() const;
    QString detail() const { return m_detail.value_or(QString()); }
    bool playing() const { return m_source && m_source->isPlaying(); }
    bool showScrubber() const { return m_source && m_durationMs >= 1; }
    double positionMs() const { return double(m_positionMs); }
    double durationMs() const { return double(m_durationMs); }
    QString positionText() const;
    QString durationText() const;
    QString fileName() const { return m_attachment.fileName; }
    VideoPlayerSource *source() const { return m_source.get(); }

    Q_INVOKABLE void toggle();
    Q_INVOKABLE void seek(double positionMs);
    Q_INVOKABLE void seekBy(double deltaMs);
    // The page's video output; frames go there once the source exists.
    Q_INVOKABLE void setVideoOutput(QObject *output);

    // The page went: the source is disposed (its copy deleted) and nothing running touches it.
    Q_INVOKABLE void close();
    bool isClosed() const { return m_closed; }

signals:
    void changed();

private:
    void onFailure(const QString &description);
    void fail(const QString &headline, std::optional<QString> detail);

    QPointer<AttachmentsScope> m_scope;
    Attachment m_attachment;
    QString m_tempFolder;
    Clock &m_clock;
    VideoPlaybackFactory m_players;
    std::unique_ptr<VideoPlayerSource> m_source;
    QPointer<QObject> m_output;
    bool m_started = false;
    bool m_closed = false;
    std::optional<QString> m_headline;
    std::optional<QString> m_detail;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = 0;
};

} // namespace quillora
