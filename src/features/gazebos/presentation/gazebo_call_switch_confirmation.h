#pragma once
// The question asked before the running call is given up for another gazebo. The home shell
// asks it before it switches the call, the invitation card before it accepts an invitation to
// another gazebo; both note the call controller's selection generation before asking and check
// it again after a yes.

#include <QCoroTask>
#include <QString>
#include <QUrl>

namespace quillora {

class Overlays;

// The dialog's content, for the overlay layer.
QUrl gazeboCallSwitchDialogSource();

// True only when the person chose "Выйти и подключиться"; "Отмена", Escape, the close button
// and a tap outside all answer false. Both titles are inserted as they are.
QCoro::Task<bool> showGazeboCallSwitchConfirmation(Overlays &overlays, QString currentTitle,
                                                   QString targetTitle);

} // namespace quillora
