#pragma once
// The recordings tab of a group's information: the group's gazebo found in the gazebo store, the
// switch that turns its recording on or off, and its recording sessions, each of which opens the
// recording history on that session.
//
// The sessions load once per gazebo id: a store change that keeps the group's gazebo changes
// only the switch, a gazebo the group gains (or a different one) loads at once, and a page that
// arrives after the gazebo changed is dropped. The switch shows the gazebo's `recordingEnabled`
// as the store holds it, never a value of its own; its command id is kept while the same value
// is retried and renewed when the value changes. A refusal is a failure toast.

#include "core/identity/command_ids.h"
#include "features/gazebos/domain/gazebo.h"
#include "features/gazebos/presentation/gazebo_mutation.h"
#include "features/gazebos/recordings/recording_session_pager.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace quillora {

class GazeboStore;
class Overlays;

class GroupGazeboRecordingsModel : public QObject {
    Q_OBJECT
    // "loading" (no gazebo yet, the store loads), "noGazebo" or "ready".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(bool recordingEnabled READ recordingEnabled NOTIFY changed)
    Q_PROPERTY(bool switchEnabled READ switchEnabled NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QObject *rows READ rowsObject CONSTANT)
    // The list: "loading", "failed", "empty" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY changed)
    Q_PROPERTY(QString listErrorText READ listErrorText NOTIFY changed)
    // After the rows: "none", "spinner" or "failure".
    Q_PROPERTY(QString listFooter READ listFooter NOTIFY changed)

public:
    // Opens the recording history of `gazeboId` on `session`, transcript first.
    using OpenSession =
        std::function<void(const QString &gazeboId, const GazeboRecordingSessionSummary &session)>;

    GroupGazeboRecordingsModel(GazeboStore &store, QString chatId, bool canManage,
                               Overlays &overlays, OpenSession openSession,
                               CommandIds::Generator commandIds = {}, QObject *parent = nullptr);
    ~GroupGazeboRecordingsModel() override;

    std::optional<Gazebo> gazebo() const;
    QString state() const;
    bool recordingEnabled() const;
    bool switchEnabled() const { return m_canManage && !m_saving && gazebo().has_value(); }
    bool saving() const { return m_saving; }
    RecordingSessionPager *pager() { return &m_pager; }
    QObject *rowsObject() { return m_pager.rows(); }
    QString listState() const;
    QString listErrorText() const;
    QString listFooter() const;
    const std::optional<QString> &currentGazeboId() const { return m_currentGazeboId; }

    // New parameters from the information screen (its capabilities arrive later).
    Q_INVOKABLE void setCanManage(bool canManage);
    QCoro::Task<> prepare();
    QCoro::Task<> load(bool reset);
    Q_INVOKABLE void reload();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void scrolled(double distanceToEnd);
    Q_INVOKABLE void setRecording(bool value);
    QCoro::Task<> setRecordingNow(bool value);
    Q_INVOKABLE void open(int row);
    // The tab went: nothing running changes it.
    Q_INVOKABLE void dispose();

signals:
    void changed();

private:
    QCoro::Task<> loadForCurrentGazebo();
    void storeChanged();

    QPointer<GazeboStore> m_store;
    QString m_chatId;
    bool m_canManage = false;
    Overlays &m_overlays;
    OpenSession m_openSession;
    GazeboMutation m_mutation;
    RecordingSessionPager m_pager;
    std::optional<QString> m_currentGazeboId;
    bool m_saving = false;
    bool m_preparing = false;
    bool m_disposed = false;
};

} // namespace quillora
