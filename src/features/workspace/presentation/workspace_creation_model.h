#pragma once
// The form that creates a workspace from a company name: ready while the trimmed name holds 1
// to 120 UTF-16 units and nothing runs, busy from the request until the completion has
// finished, and the error line of the last failure. The command id is the creator's: kept for
// a retry with the same trimmed name, new for another name.

#include "features/workspace/data/workspace_creator.h"
#include "features/workspace/domain/created_workspace.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

inline constexpr int kWorkspaceNameMaxUnits = 120;

// Trimmed, not empty and at most 120 UTF-16 units.
bool isWorkspaceNameReady(const QString &name);

class WorkspaceCreationModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
public:
    using TokenProvider = std::function<std::optional<QString>()>;
    // Awaited after a success with the new workspace (none when the reply was unreadable).
    using Completion = std::function<QCoro::Task<>(std::optional<CreatedWorkspace>)>;

    WorkspaceCreationModel(WorkspacesApi &api, TokenProvider sessionToken, Completion completion,
                           CommandIds::Generator newCommandId = {}, QObject *parent = nullptr);
    ~WorkspaceCreationModel() override;

    const QString &name() const { return m_name; }
    void setName(const QString &name);
    bool ready() const { return !m_busy && isWorkspaceNameReady(m_name); }
    bool busy() const { return m_busy; }
    const QString &error() const { return m_error; }
    int maxLength() const { return kWorkspaceNameMaxUnits; }

    // The create button and Enter in the field; nothing unless ready and signed in.
    Q_INVOKABLE void create();
    // "Назад" and Escape: whatever closes the page that shows the form.
    Q_INVOKABLE void back();
    void setBack(std::function<void()> back) { m_back = std::move(back); }
    QCoro::Task<> run();
    void dispose();

signals:
    void changed();

private:
    WorkspaceCreator m_creator;
    TokenProvider m_sessionToken;
    Completion m_completion;
    std::function<void()> m_back;
    QString m_name;
    bool m_busy = false;
    QString m_error;
    bool m_disposed = false;
};

} // namespace quillora
