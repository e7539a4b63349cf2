#pragma once
// Workspace presentation types that live in the workspace library (so view models and tests
// use them without the QML module) and that QML creates.

#include "features/workspace/presentation/invite_create_form.h"
#include "features/workspace/presentation/workspace_delete_dialog.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace quillora {

struct WorkspaceDeleteFormForeign {
    Q_GADGET
    QML_FOREIGN(quillora::WorkspaceDeleteForm)
    QML_NAMED_ELEMENT(WorkspaceDeleteForm)
};

struct InviteCreateFormForeign {
    Q_GADGET
    QML_FOREIGN(quillora::InviteCreateForm)
    QML_NAMED_ELEMENT(InviteCreateForm)
};

} // namespace quillora
