#pragma once
// The creation of one workspace from a screen. The name is sent trimmed, and its command id is
// kept across attempts until one succeeds, so a repeated attempt after a lost connection is
// recognised by the server, but only while the trimmed name stays the same: a different name
// is a different command, and sending the old id with it would be refused as a reused id on
// every further attempt. The creator may go away while a request is on its way.

#include "core/identity/command_ids.h"
#include "features/workspace/data/workspaces_api.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace quillora {

class WorkspaceCreator {
public:
    WorkspaceCreator(WorkspacesApi &api, CommandIds::Generator newCommandId);

    // POST /v1/workspaces with the trimmed name. A failure (WorkspaceCreateException) keeps
    // the command id for the same trimmed name; a success forgets it.
    QCoro::Task<std::optional<CreatedWorkspace>> create(QString name, QString token);

    // The command id the next attempt with `name` would send, when one is kept.
    std::optional<QString> pendingCommandId(const QString &name) const;

private:
    struct State {
        CommandIds::Generator generate;
        std::optional<std::pair<QString, QString>> pending; // trimmed name, command id
    };
    static QCoro::Task<std::optional<CreatedWorkspace>>
    run(WorkspacesApi &api, std::shared_ptr<State> state, QString name, QString token);

    WorkspacesApi &m_api;
    std::shared_ptr<State> m_state;
};

} // namespace quillora
