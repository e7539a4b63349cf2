#pragma once
// The screen-share picker: the sources of one kind (screens or windows) with their thumbnails,
// listed through the capture service within 10 s, the pick, and the count line. Every listing
// and the close advance a generation, so an older listing's late result changes nothing; every
// listing clears the pick. Thumbnail updates replace a listed source of the current kind by id
// and keep it picked.

#include "core/time/clock.h"
#include "features/gazebos/presentation/call/capture_source_service.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <optional>

namespace quillora {

class GazeboScreenSharePickerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString kind READ kindName NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QVariantList sources READ sourceRows NOTIFY changed)
    Q_PROPERTY(QString countLine READ countLine NOTIFY changed)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
    Q_PROPERTY(bool canStart READ canStart NOTIFY changed)
public:
    static constexpr Duration kListingLimit = std::chrono::seconds(10);
    static constexpr QSize kThumbnailSize{320, 180};

    // A null service lists nothing.
    GazeboScreenSharePickerModel(CaptureSourceService *service, Clock &clock,
                                 QObject *parent = nullptr);
    ~GazeboScreenSharePickerModel() override;

    CaptureSourceKind kind() const { return m_kind; }
    QString kindName() const;
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    // "loading", "failed", "empty" or "sources".
    QString body() const;
    const QList<CaptureSource> &sources() const { return m_sources; }
    // Rows {id, name, hasThumbnail, thumbnail (an image URL of the id and its revision),
    // selected}.
    QVariantList sourceRows() const;
    QString countLine() const;
    QString selectedId() const;
    bool canStart() const { return m_selected.has_value(); }
    quint64 generation() const { return m_generation; }
    // The thumbnail of a listed source by id, for the image provider.
    QByteArray thumbnailOf(const QString &id) const;

    // Subscribes to thumbnail changes and lists the screens.
    void start();
    // Switches the kind and lists again; the current kind does nothing.
    Q_INVOKABLE void setKind(const QString &kind);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void choose(const QString &id);
    // Ends the dialog: running listings change nothing any more.
    Q_INVOKABLE void close();

    QCoro::Task<> load();

signals:
    void changed();

private:
    void replaceSource(const CaptureSource &source);

    QPointer<CaptureSourceService> m_service;
    Clock &m_clock;
    QMetaObject::Connection m_subscription;
    CaptureSourceKind m_kind = CaptureSourceKind::screen;
    QList<CaptureSource> m_sources;
    QHash<QString, int> m_revisions;
    std::optional<CaptureSource> m_selected;
    bool m_loading = true;
    bool m_failed = false;
    quint64 m_generation = 0;
    bool m_closed = false;
};

} // namespace quillora
