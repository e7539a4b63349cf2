#pragma once
// The editor of a gazebo: creates a new one or edits an existing one through the gazebo store.
// The fields start from the gazebo once; validation runs only when saving, and each message
// stays under its field until the next attempt. The command id comes from the editor's own
// mutation keyed by the body's text, so saving the same values again repeats it and any change
// gives a new one; a new editor starts a new mutation.
//
// GazeboEditor.qml draws it as a dialog (a window of 600 points or more) or as a page with
// "Сохранить" in its bar; `closed` tells the view to go.

#include "core/identity/command_ids.h"
#include "core/json/json.h"
#include "features/gazebos/domain/gazebo.h"
#include "features/gazebos/presentation/gazebo_mutation.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace quillora {

class GazeboStore;

class GazeboEditorModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(bool creating READ creating CONSTANT)
    Q_PROPERTY(bool fullPage READ fullPage CONSTANT)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(QString position READ position WRITE setPosition NOTIFY changed)
    Q_PROPERTY(QString maximum READ maximum WRITE setMaximum NOTIFY changed)
    Q_PROPERTY(bool screenSharingEnabled READ screenSharingEnabled WRITE setScreenSharingEnabled
                   NOTIFY changed)
    Q_PROPERTY(QString titleError READ titleError NOTIFY changed)
    Q_PROPERTY(QString positionError READ positionError NOTIFY changed)
    Q_PROPERTY(QString maximumError READ maximumError NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY changed)
public:
    static constexpr int kTitleLimit = 80;
    static constexpr int kDescriptionLimit = 500;
    static constexpr qint64 kPositionMin = 0;
    static constexpr qint64 kPositionMax = 10000;
    static constexpr qint64 kMaximumMin = 2;
    static constexpr qint64 kMaximumMax = 500;
    // Narrower windows show the editor as a page.
    static constexpr double kDialogFrom = 600;

    GazeboEditorModel(GazeboStore &store, std::optional<Gazebo> gazebo, bool fullPage,
                      CommandIds::Generator ids = {}, QObject *parent = nullptr);

    // "Введите название" unless the text has something besides blanks.
    static std::optional<QString> titleProblem(const QString &text);
    // "Введите число от <min> до <max>" unless the text is a whole number in the range.
    static std::optional<QString> boundedProblem(const QString &text, qint64 min, qint64 max);
    // Dialog at 600 or more (or a width that is no number), else a page.
    static bool opensAsDialog(double windowWidth);

    QString heading() const;
    bool creating() const { return !m_gazebo.has_value(); }
    bool fullPage() const { return m_fullPage; }
    QString title() const { return m_title; }
    QString description() const { return m_description; }
    QString position() const { return m_position; }
    QString maximum() const { return m_maximum; }
    bool screenSharingEnabled() const { return m_screenSharingEnabled; }
    void setTitle(const QString &text);
    void setDescription(const QString &text);
    void setPosition(const QString &text);
    void setMaximum(const QString &text);
    void setScreenSharingEnabled(bool enabled);
    QString titleError() const { return m_titleError.value_or(QString()); }
    QString positionError() const { return m_positionError.value_or(QString()); }
    QString maximumError() const { return m_maximumError.value_or(QString()); }
    QString error() const { return m_error.value_or(QString()); }
    bool saving() const { return m_saving; }
    QString saveLabel() const;

    // The body of the current fields (without the command id); none while a field is invalid.
    std::optional<Json> body() const;

    // Validates every field; when all are valid, sends the body and closes on success.
    Q_INVOKABLE void save();
    QCoro::Task<> submit();
    // "Отмена", the back button, Escape: closes unless saving.
    Q_INVOKABLE void cancel();
    // The view went away: nothing is shown any more.
    void dispose() { m_shown = false; }
    bool isClosed() const { return m_closed; }

signals:
    void changed();
    void closed();

private:
    void close();

    QPointer<GazeboStore> m_store;
    std::optional<Gazebo> m_gazebo;
    bool m_fullPage;
    GazeboMutation m_mutation;
    QString m_title;
    QString m_description;
    QString m_position;
    QString m_maximum;
    bool m_screenSharingEnabled = false;
    std::optional<QString> m_titleError;
    std::optional<QString> m_positionError;
    std::optional<QString> m_maximumError;
    std::optional<QString> m_error;
    bool m_saving = false;
    bool m_shown = true;
    bool m_closed = false;
};

} // namespace quillora
