/*
 * Makes five C++ classes known to QML by name through small companion structs that are not meant
 * to be instantiated. QML can then use the types for properties and enums but cannot create them,
 * because the objects come from C++. A new screen model needs its own struct here and its header
 * above.
 */
#pragma once
// The view models of the gazebo screens, named in QML (made by the App scope and the openers).

#include "features/gazebos/screens/gazebo_editor_model.h"
#include "features/gazebos/screens/gazebo_invitation_controller.h"
#include "features/gazebos/screens/gazebo_invite_sheet_model.h"
#include "features/gazebos/screens/gazebo_screen_rows.h"
#include "features/gazebos/screens/gazebos_screen_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace quillora {

struct GazebosScreenModelForeign {
    // The meta-object compiler reads the registration macros only in a class that has a
    // meta-object, which this gives the struct.
    Q_GADGET
    QML_FOREIGN(quillora::GazebosScreenModel)
    QML_NAMED_ELEMENT(GazebosScreenModel)
    QML_UNCREATABLE("made by App.newGazebosScreen")
};

struct GazeboScreenRowsForeign {
    // QML reaches this object through the `rows` property of `GazebosScreenModel`, whose type has
    // to be registered too.
    Q_GADGET
    QML_FOREIGN(quillora::GazeboScreenRows)
    QML_NAMED_ELEMENT(GazeboScreenRows)
    QML_UNCREATABLE("the rows of a GazebosScreenModel")
};

struct GazeboEditorModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GazeboEditorModel)
    QML_NAMED_ELEMENT(GazeboEditorModel)
    QML_UNCREATABLE("made by the editor's opener")
};

struct GazeboInviteSheetModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GazeboInviteSheetModel)
    QML_NAMED_ELEMENT(GazeboInviteSheetModel)
    QML_UNCREATABLE("made by the invite action of a call")
};

struct GazeboInvitationControllerForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GazeboInvitationController)
    QML_NAMED_ELEMENT(GazeboInvitationController)
    QML_UNCREATABLE("the root's one controller, App.invitations")
};

} // namespace quillora
