#pragma once
// People presentation types that live in the users library (so view models and tests use them
// without the QML module) and that QML creates or names.

#include "features/users/presentation/profile_screen_model.h"
#include "features/users/presentation/user_profile_card_model.h"
#include "features/users/presentation/workspace_contact_card_state.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace quillora {

struct WorkspaceContactCardStateForeign {
    Q_GADGET
    QML_FOREIGN(quillora::WorkspaceContactCardState)
    QML_NAMED_ELEMENT(WorkspaceContactCardState)
};

struct UserProfileCardModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::UserProfileCardModel)
    QML_NAMED_ELEMENT(UserProfileCardModel)
    QML_UNCREATABLE("made by UserProfileCard::show")
};

struct ProfileScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::ProfileScreenModel)
    QML_NAMED_ELEMENT(ProfileScreenModel)
    QML_UNCREATABLE("made by App.newProfile")
};

} // namespace quillora
