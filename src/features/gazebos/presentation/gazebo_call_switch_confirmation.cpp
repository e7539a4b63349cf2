/*
 * Opens the switch dialog through the overlay layer and reduces its answer to yes or no.
 */
#include "features/gazebos/presentation/gazebo_call_switch_confirmation.h"

#include "features/gazebos/presentation/gazebo_presentation_strings.h"
#include "ui/kit/overlays.h"

namespace quillora {

QUrl gazeboCallSwitchDialogSource()
{
    return QUrl(QStringLiteral(
        "qrc:/Quillora/features/gazebos/presentation/GazeboCallSwitchDialog.qml"));
}

// The titles are taken by value because a coroutine may outlive its caller's strings; `overlays`
// must stay alive until the answer.
QCoro::Task<bool> showGazeboCallSwitchConfirmation(Overlays &overlays, QString currentTitle,
                                                   QString targetTitle)
{
    const GazeboPresentationStrings strings = GazeboPresentationStrings::forLocale();
    ModalRequest request;
    request.source = gazeboCallSwitchDialogSource();
    request.properties = {
        {QStringLiteral("message"), strings.invitationLeaveAndJoinBody(currentTitle, targetTitle)},
    };
    const std::optional<QVariant> answer = co_await overlays.open(std::move(request));
    // The type check matters: QVariant would also turn a string such as "ok" into true.
    co_return answer && answer->typeId() == QMetaType::Bool && answer->toBool();
}

} // namespace quillora
