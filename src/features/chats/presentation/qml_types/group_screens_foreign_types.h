/*
 * Registers five view model classes with QML through small gadget structs, one for each class, so
 * that those classes need no QML macros of their own. The structs hold no data: QML code sees the
 * foreign class under the element name and can use it as a property type.
 */
#pragma once
// The group information screen's view models as QML sees them: made by the screen's owner and
// its commands, never created from QML.

#include "features/chats/presentation/add_members_view_model.h"
#include "features/chats/presentation/all_members_view_model.h"
#include "features/chats/presentation/edit_channel_view_model.h"
#include "features/chats/presentation/group_info_view_model.h"
#include "features/chats/presentation/guest_invites_view_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace quillora {

// The text in QML_UNCREATABLE is part of the error QML reports when a document tries to
// instantiate the type, so it tells where an instance comes from.
struct GroupInfoViewModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GroupInfoViewModel)
    QML_NAMED_ELEMENT(GroupInfoViewModel)
    QML_UNCREATABLE("made by App.newGroupInfo")
};

struct AddMembersViewModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::AddMembersViewModel)
    QML_NAMED_ELEMENT(AddMembersViewModel)
    QML_UNCREATABLE("made by the add command")
};

struct AllMembersViewModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::AllMembersViewModel)
    QML_NAMED_ELEMENT(AllMembersViewModel)
    QML_UNCREATABLE("made by the show-all command")
};

struct EditChannelViewModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::EditChannelViewModel)
    QML_NAMED_ELEMENT(EditChannelViewModel)
    QML_UNCREATABLE("made by the edit command")
};

struct GuestInvitesViewModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::GuestInvitesViewModel)
    QML_NAMED_ELEMENT(GuestInvitesViewModel)
    QML_UNCREATABLE("made by the add command")
};

} // namespace quillora
