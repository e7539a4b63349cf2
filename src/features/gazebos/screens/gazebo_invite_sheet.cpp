/*
 * Runs the invite action from sheet to sent invitation: `inviteToGazebo` waits for
 * `pickGazeboInvitee`, which builds the sheet's model, opens the sheet over it and hands back the
 * chosen id. The model is owned by the waiting coroutine, so it lives exactly as long as the sheet
 * is awaited, plus a deferred deletion. The directory and the invitation controller may go away
 * while the sheet is open, so both are held through guarded pointers and looked at again
 * afterwards.
 */
#include "features/gazebos/screens/gazebo_invite_sheet.h"

#include "core/async/spawn.h"
#include "features/gazebos/screens/gazebo_invitation_controller.h"
#include "features/gazebos/screens/gazebo_invite_sheet_model.h"
#include "features/users/data/user_directory_store.h"
#include "ui/kit/overlays.h"

#include <QPointer>

#include <memory>

namespace quillora {

QUrl gazeboInviteSheetSource()
{
    return QUrl(QStringLiteral("qrc:/Quillora/features/gazebos/screens/GazeboInviteSheet.qml"));
}

QCoro::Task<std::optional<QString>> pickGazeboInvitee(GazeboInviteServices services)
{
    UserDirectoryStore &directory = services.directory;
    // The load is started but not awaited, so the sheet opens at once and its rows arrive through
    // the directory's change signal.
    if (directory.phase() == UserDirectoryPhase::idle ||
        directory.phase() == UserDirectoryPhase::failed)
        spawn(directory.load(), "load the directory for the invite sheet");

    const auto excluded = services.participantIds;
    // Deleted later, not here: the sheet may still read it while it slides away.
    std::unique_ptr<GazeboInviteSheetModel, void (*)(GazeboInviteSheetModel *)> model(
        new GazeboInviteSheetModel(directory, excluded ? excluded() : QSet<QString>(),
                                   services.clock),
        [](GazeboInviteSheetModel *sheet) {
            // Closing first cuts the model off from the directory, so no change redraws it while
            // it waits for deletion.
            sheet->close();
            sheet->deleteLater();
        });
    if (excluded) {
        // The source is set before the connection, because `refreshExclusions` does nothing
        // without one. The call is known here only as a plain QObject, hence the connection by
        // signal name.
        model->setExclusionSource(excluded);
        // The people of the call follow the call while the sheet is open.
        if (services.call)
            QObject::connect(services.call, SIGNAL(changed()), model.get(),
                             SLOT(refreshExclusions()));
    }
    model->open();

    ModalRequest request;
    request.source = gazeboInviteSheetSource();
    request.placement = PaneModalPlacement::Bottom;
    request.properties = {{QStringLiteral("model"), QVariant::fromValue<QObject *>(model.get())}};
    QPointer<UserDirectoryStore> guard(&directory);
    const std::optional<QVariant> result = co_await services.overlays.open(std::move(request));
    model->close();
    if (guard)
        guard->setQuery(QString());
    // A sheet closed without a result and one closed with an empty id both count as dismissed.
    if (!result || result->toString().isEmpty())
        co_return std::nullopt;
    co_return result->toString();
}

QCoro::Task<bool> inviteToGazebo(GazeboInviteServices services, QString gazeboId)
{
    Overlays &overlays = services.overlays;
    QPointer<GazeboInvitationController> invitations(&services.invitations);
    const std::optional<QString> userId = co_await pickGazeboInvitee(services);
    if (!userId || !invitations)
        co_return false;
    const bool sent = co_await invitations->send(gazeboId, *userId);
    overlays.showToast(sent ? QStringLiteral("Приглашение отправлено")
                            : QStringLiteral("Не удалось отправить приглашение"),
                       sent ? AppToastTone::Success : AppToastTone::Failure);
    co_return sent;
}

} // namespace quillora
