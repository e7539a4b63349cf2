/*
 * Sends the create request with an id that the generator makes once per trimmed name and that
 * pendingCommandId() can read back. The coroutine holds the state by shared pointer and never
 * touches the creator, so only the api has to outlive a request.
 */
#include "features/workspace/data/workspace_creator.h"

#include "core/identity/random_client_id.h"
#include "core/util/trim_unicode.h"

namespace quillora {

WorkspaceCreator::WorkspaceCreator(WorkspacesApi &api, CommandIds::Generator newCommandId)
    : m_api(api),
      m_state(std::make_shared<State>(State{
          newCommandId ? std::move(newCommandId) : CommandIds::Generator(&randomClientId), {}}))
{
}

std::optional<QString> WorkspaceCreator::pendingCommandId(const QString &name) const
{
    if (m_state->pending && m_state->pending->first == trimUnicode(name))
        return m_state->pending->second;
    return std::nullopt;
}

QCoro::Task<std::optional<CreatedWorkspace>> WorkspaceCreator::create(QString name, QString token)
{
    return run(m_api, m_state, std::move(name), std::move(token));
}

QCoro::Task<std::optional<CreatedWorkspace>>
WorkspaceCreator::run(WorkspacesApi &api, std::shared_ptr<State> state, QString name,
                      QString token)
{
    const QString trimmed = trimUnicode(name);
    // Only the newest name keeps an id: an abandoned name is never retried.
    if (!state->pending || state->pending->first != trimmed)
        state->pending = std::make_pair(trimmed, state->generate());
    const QString commandId = state->pending->second;
    std::optional<CreatedWorkspace> created = co_await api.create(commandId, trimmed, token);
    // An exception skips this and so keeps the id. The comparison protects a newer name: if "B" is
    // started while "A" is on its way, the success of "A" leaves the id of "B" in place.
    if (state->pending && state->pending->second == commandId)
        state->pending.reset();
    co_return created;
}

} // namespace quillora
