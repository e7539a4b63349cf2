#pragma once
// The list of the workspace's persistent voice gazebos, as the home shell shows it in the calls
// section, the calls pane and beside the call. Everything comes from the gazebo store; the
// screen keeps no data of its own. A tap on an active gazebo hands it to the home shell
// (`onSelect`); managers (owners and administrators) also create gazebos and, from a row's
// menu, edit, switch off or on and delete them; the server stays the judge of each command.
//
// Body: a list that has gazebos wins over loading and failure; otherwise loading shows a
// progress indicator, a failure its message with "Повторить", and nothing "Пока нет беседок".

#include "core/identity/command_ids.h"
#include "features/gazebos/domain/gazebo.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class GazeboListModel;
class GazeboRowCommands;
class GazeboScreenRows;
class GazeboStore;
class Overlays;
class PageStack;

struct GazebosScreenInputs {
    bool canManage = false;
    std::function<void(const Gazebo &)> onSelect;
    std::optional<QString> selectedGazeboId;
    bool showParticipantCount = false;
};

class GazebosScreenModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("features/gazebos/screens/gazebo_screen_rows.h")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(quillora::GazeboScreenRows *rows READ rows CONSTANT)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage CONSTANT)
    Q_PROPERTY(bool showParticipantCount READ showParticipantCount CONSTANT)
    Q_PROPERTY(QString selectedGazeboId READ selectedGazeboIdText WRITE setSelectedGazeboIdText
                   NOTIFY changed)
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)
    // The recording mark of the selected row (a GazeboRecordingIndicatorModel); null when the
    // rows are given no recording.
    Q_PROPERTY(QObject *recording READ recording CONSTANT)
public:
    enum class Body { loading, failed, empty, list };

    GazebosScreenModel(GazeboStore &store, Overlays &overlays, PageStack &pages,
                       GazebosScreenInputs inputs, CommandIds::Generator ids = {},
                       QObject *parent = nullptr);
    ~GazebosScreenModel() override;

    QString title() const { return QStringLiteral("Беседки"); }
    GazeboScreenRows *rows() const { return m_rows; }
    Body bodyKind() const;
    QString body() const;
    QString errorText() const;
    bool canManage() const { return m_inputs.canManage; }
    bool showParticipantCount() const { return m_inputs.showParticipantCount; }
    QString selectedGazeboIdText() const { return m_inputs.selectedGazeboId.value_or(QString()); }
    void setSelectedGazeboIdText(const QString &id);
    double windowWidth() const { return m_windowWidth; }
    QObject *recording() const { return m_recording; }
    // The recording mark the selected row shows (owned by the model); set once, before QML
    // reads it.
    void setRecording(QObject *indicator) { m_recording = indicator; }
    void setWindowWidth(double width);

    // A tap, or Enter on a focused row: hands an active gazebo to `onSelect`.
    Q_INVOKABLE void activate(const QString &gazeboId);
    // A secondary click (at the pointer), a long press (at the row), the menu key: the row menu
    // of a manager. Window coordinates.
    Q_INVOKABLE void openMenu(const QString &gazeboId, double x, double y);
    QCoro::Task<> showMenu(QString gazeboId, QPointF at);
    // The create button of a manager.
    Q_INVOKABLE void createGazebo();
    // "Повторить" of the failed body.
    Q_INVOKABLE void retry();

    // The commands of a listed gazebo's row (made on first use, gone with the row).
    GazeboRowCommands *commandsFor(const QString &gazeboId);
    // How the editor opens; the window's dialog or page by default.
    using EditorOpener = std::function<QCoro::Task<>(std::optional<Gazebo>)>;
    void setEditorOpener(EditorOpener opener) { m_openEditor = std::move(opener); }

signals:
    void changed();

private:
    void onStoreChanged();
    QCoro::Task<> openEditor(std::optional<Gazebo> gazebo);

    QPointer<GazeboStore> m_store;
    Overlays &m_overlays;
    PageStack &m_pages;
    GazebosScreenInputs m_inputs;
    CommandIds::Generator m_ids;
    GazeboListModel *m_list;
    GazeboScreenRows *m_rows;
    QHash<QString, GazeboRowCommands *> m_commands;
    double m_windowWidth = 1280;
    QObject *m_recording = nullptr;
    EditorOpener m_openEditor;
};

} // namespace quillora
