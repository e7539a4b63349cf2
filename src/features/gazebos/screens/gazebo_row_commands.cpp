/*
 * Runs a row's two commands as coroutines against the store and shows the text of a failure as a
 * toast. Each raises its own flag before it awaits the store and lowers it on return, so a second
 * start in between ends at once, while a status change and a deletion do not block each other. The
 * store answers with an error text, or with nothing on success. The row may be destroyed during
 * any wait, so each resumption checks `self` before it touches a member.
 */
#include "features/gazebos/screens/gazebo_row_commands.h"

#include "features/gazebos/data/gazebo_store.h"
#include "ui/kit/overlays.h"

namespace quillora {

GazeboRowCommands::GazeboRowCommands(GazeboStore &store, Overlays &overlays,
                                     CommandIds::Generator ids, QObject *parent)
    : QObject(parent), m_store(&store), m_overlays(overlays), m_statusMutation(ids),
      m_deleteMutation(ids)
{
}

QCoro::Task<> GazeboRowCommands::changeStatus(Gazebo gazebo)
{
    if (m_statusChanging || !m_store)
        co_return;
    const QString key = QStringLiteral("status:") + toName(gazebo.status);
    const QString commandId = m_statusMutation.prepare(key);
    m_statusChanging = true;
    Json body = Json::object();
    body["commandId"] = toStd(commandId);
    // Any status other than active leads to "active", not just "disabled".
    body["status"] = gazebo.status == GazeboStatus::active ? "disabled" : "active";

    QPointer self(this);
    QPointer<GazeboStore> store = m_store;
    const std::optional<QString> failure = co_await store->update(gazebo.id, std::move(body));
    if (!self)
        co_return;
    m_statusChanging = false;
    if (failure)
        m_overlays.showToast(*failure, AppToastTone::Failure);
}

QCoro::Task<> GazeboRowCommands::confirmDelete(Gazebo gazebo)
{
    if (m_deleting || !m_store)
        co_return;
    ConfirmRequest request;
    request.title = QStringLiteral("Удалить беседку?");
    request.message = QStringLiteral("«") + gazebo.title +
                      QStringLiteral("» будет удалена без возможности восстановления.");
    request.confirmLabel = QStringLiteral("Удалить");
    request.cancelLabel = QStringLiteral("Отмена");
    request.destructive = true;

    QPointer self(this);
    const bool confirmed = co_await m_overlays.confirm(std::move(request));
    // Everything is checked again because `m_deleting` is not raised while the question is open:
    // two questions can be pending, and the first yes wins.
    if (!self || !confirmed || !m_store || m_deleting)
        co_return;
    m_deleting = true;
    // Prepared after the yes, so a declined question takes no command id.
    const QString commandId = m_deleteMutation.prepare(QStringLiteral("delete:") + gazebo.id);
    QPointer<GazeboStore> store = m_store;
    const std::optional<QString> failure = co_await store->deleteGazebo(gazebo.id, commandId);
    if (!self)
        co_return;
    m_deleting = false;
    if (failure)
        m_overlays.showToast(*failure, AppToastTone::Failure);
}

} // namespace quillora

#include "moc_gazebo_row_commands.cpp"
