// The group information screen's dialogs for `--open`: the add dialog (on its picker or on the
// guests side), the full member list and the edit form of the group with a title. Each opens
// the group's information as "info:" does, then runs the screen's own command once the screen
// shows the group, as the person's click would.

#include "app/open/open_target.h"

#include "features/chats/data/chat_list_store.h"
#include "features/chats/presentation/add_members_view_model.h"
#include "features/chats/presentation/group_info_view_model.h"
#include "features/home/presentation/home_view_model.h"

#include <memory>

namespace quillora {

namespace {

// The screen's model once it shows the group's details.
GroupInfoViewModel *shownScreen()
{
    // Null both when no information screen is shown and when its body is something other than
    // "content", so callers can simply try again later.
    GroupInfoViewModel *screen = GroupInfoViewModel::newestShown();
    return screen && screen->body() == QStringLiteral("content") ? screen : nullptr;
}

// `add` and `guests` open the same dialog; `guests` then switches it to its guests side.
enum class Dialog { add, guests, members, edit };

// Works in two stages. This function selects the group and opens its information; the returned
// check then issues the dialog's command once the details are there, and on later calls reports
// whether the dialog is open.
OpenResult openDialog(OpenTargetContext &context, Dialog dialog)
{
    QString error;
    const auto row = OpenTargets::chatTitled(context.chats, context.argument, &error);
    if (!row)
        return OpenResult::failed(error);
    // Direct chats are refused before the selection changes, so a wrong title leaves the home as
    // it was.
    if (row->kind == ChatKind::direct)
        return OpenResult::failed(QStringLiteral("not a group: ") + context.argument);
    context.home.selectChat(row->id);
    context.home.openChatInfo(*row);
    // Shared, because the check must remember between calls that the command was given, and copies
    // of the lambda must agree on it.
    auto started = std::make_shared<bool>(false);
    return OpenResult::showing([started, dialog] {
        if (!*started) {
            GroupInfoViewModel *screen = shownScreen();
            if (!screen)
                return false;
            *started = true;
            // The flag is already set here, so the command is given once however often the check
            // is called. This pass returns false, and a later one looks for the dialog.
            switch (dialog) {
            case Dialog::add:
            case Dialog::guests:
                screen->add();
                break;
            case Dialog::members:
                screen->showAll();
                break;
            case Dialog::edit:
                screen->edit();
                break;
            }
            return false;
        }
        // Asks for the newest screen without requiring "content": the command has been given, and
        // what counts now is the dialog's name.
        GroupInfoViewModel *screen = GroupInfoViewModel::newestShown();
        if (!screen)
            return false;
        switch (dialog) {
        case Dialog::add:
            return screen->openDialog() == QStringLiteral("add");
        // The cast gives null while there is no add dialog model, and the switch to guests is then
        // tried again on the next call.
        case Dialog::guests:
            if (auto *model = qobject_cast<AddMembersViewModel *>(screen->addDialog()))
                model->setGuests(true);
            return screen->openDialog() == QStringLiteral("add");
        case Dialog::members:
            return screen->openDialog() == QStringLiteral("members");
        case Dialog::edit:
            return screen->openDialog() == QStringLiteral("edit");
        }
        return false;
    });
}

} // namespace

// True as well when no group screen exists, so it says nothing about which pane is open. A caller
// such as openInfo has to check the pane itself. Any body other than "loading" counts as settled.
bool groupInformationSettled()
{
    const GroupInfoViewModel *screen = GroupInfoViewModel::newestShown();
    return !screen || screen->body() != QStringLiteral("loading");
}

} // namespace quillora

QUILLORA_OPEN_TARGET(groupAddTarget, {
    .name = QStringLiteral("group-add"),
    .argument = QStringLiteral("title"),
    .description = QStringLiteral("the add-members dialog of the group with this title"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openDialog(context, quillora::Dialog::add);
    },
})

QUILLORA_OPEN_TARGET(groupGuestsTarget, {
    .name = QStringLiteral("group-guests"),
    .argument = QStringLiteral("title"),
    .description = QStringLiteral("the guest invites of the group with this title"),
    .open = [](quillora::OpenTargetContext &context) {
        // Ends up in the same "add" dialog as group-add, with its guests side turned on by the
        // check.
        return quillora::openDialog(context, quillora::Dialog::guests);
    },
})

QUILLORA_OPEN_TARGET(groupMembersTarget, {
    .name = QStringLiteral("group-members"),
    .argument = QStringLiteral("title"),
    .description = QStringLiteral("all members of the group with this title"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openDialog(context, quillora::Dialog::members);
    },
})

QUILLORA_OPEN_TARGET(groupEditTarget, {
    .name = QStringLiteral("group-edit"),
    .argument = QStringLiteral("title"),
    .description = QStringLiteral("the edit form of the group with this title"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openDialog(context, quillora::Dialog::edit);
    },
})
