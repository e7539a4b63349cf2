/*
 * Turns the company name typed in a form into a new workspace and hands the result to a
 * completion. create() spawns run(), which checks the state, raises busy, awaits the creator and
 * then the completion, and at the end lowers busy and stores an error line if something failed. A
 * single changed signal tells QML about each of these steps.
 */
#include "features/workspace/presentation/workspace_creation_model.h"

#include "core/async/spawn.h"
#include "core/util/trim_unicode.h"
#include "features/workspace/data/workspaces_exception.h"

#include <QPointer>

namespace quillora {

namespace {

const QString kCreateFailed = QStringLiteral("Не удалось создать пространство");

} // namespace

bool isWorkspaceNameReady(const QString &name)
{
    // size() counts UTF-16 units, so a character outside the basic plane takes two: 60 such emoji
    // fill the limit of 120.
    const QString trimmed = trimUnicode(name);
    return !trimmed.isEmpty() && trimmed.size() <= kWorkspaceNameMaxUnits;
}

WorkspaceCreationModel::WorkspaceCreationModel(WorkspacesApi &api, TokenProvider sessionToken,
                                               Completion completion,
                                               CommandIds::Generator newCommandId, QObject *parent)
    : QObject(parent), m_creator(api, std::move(newCommandId)),
      m_sessionToken(std::move(sessionToken)), m_completion(std::move(completion))
{
}

WorkspaceCreationModel::~WorkspaceCreationModel()
{
    dispose();
}

void WorkspaceCreationModel::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit changed();
}

void WorkspaceCreationModel::create()
{
    spawn(run(), "create a workspace");
}

QCoro::Task<> WorkspaceCreationModel::run()
{
    const std::optional<QString> token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (m_disposed || !ready() || !token)
        co_return;
    m_busy = true;
    m_error.clear();
    emit changed();

    // The model may be destroyed or disposed during either await, so self is tested before a
    // member is read again. The name is copied because setName() still works while busy.
    QPointer self(this);
    const QString name = trimUnicode(m_name);
    std::optional<QString> failure;
    try {
        const std::optional<CreatedWorkspace> created = co_await m_creator.create(name, *token);
        if (!self || m_disposed)
            co_return;
        if (m_completion)
            co_await m_completion(created);
    } catch (const WorkspaceCreateException &error) {
        failure = error.message();
    } catch (const std::exception &) {
        // A failure of another kind (the completion's, say) must not leave the form busy.
        failure = kCreateFailed;
    }
    if (!self || m_disposed)
        co_return;
    m_busy = false;
    if (failure)
        m_error = *failure;
    emit changed();
}

void WorkspaceCreationModel::back()
{
    if (m_back)
        m_back();
}

void WorkspaceCreationModel::dispose()
{
    // Cancels nothing: a request under way runs on, and run() drops its outcome when it sees the
    // flag.
    m_disposed = true;
}

} // namespace quillora

#include "moc_workspace_creation_model.cpp"
