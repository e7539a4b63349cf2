// The commands of the group information screen: member roles, ownership and removal, adding
// people and bots, editing the group, the full member list, leaving and deleting, the "ещё"
// menu and copying the id.

#include "features/chats/presentation/group_info_view_model.h"

#include "core/async/spawn.h"
#include "core/platform/text_clipboard.h"
#include "features/chats/presentation/add_members_view_model.h"
#include "features/chats/presentation/all_members_view_model.h"
#include "features/chats/presentation/edit_channel_view_model.h"
#include "features/chats/presentation/guest_invites_view_model.h"
#include "features/workspace/data/workspace_invites_store.h"
#include "ui/kit/lucide_glyphs.h"
#include "ui/kit/overlays.h"

#include <QSet>

namespace quillora {

namespace {

constexpr int kLogOutGlyph = 0xE10E; // log-out

// Ends the guest-invite store of one add dialog however the dialog closed, a failure included.
struct GuestStoreEnd {
    // Reads as null if the store was destroyed while the dialog was open; the destructor then has
    // nothing to end.
    QPointer<WorkspaceInvitesStore> store;
    ~GuestStoreEnd()
    {
        if (WorkspaceInvitesStore *ended = store) {
            // Disposed at once, deleted later: the object itself goes when control is back in the
            // event loop, not in the middle of the coroutine that is unwinding here.
            ended->dispose();
            ended->deleteLater();
        }
    }
};

// A dialog's model, deleted once the dialog has closed.
template<typename T>
struct DialogModel {
    QPointer<T> model;
    ~DialogModel()
    {
        if (T *ended = model)
            ended->deleteLater();
    }
};

} // namespace

QUrl GroupInfoViewModel::addMembersSource()
{
    return QUrl(QStringLiteral("qrc:/Quillora/features/chats/presentation/AddMembersDialog.qml"));
}

QUrl GroupInfoViewModel::allMembersSource()
{
    return QUrl(QStringLiteral("qrc:/Quillora/features/chats/presentation/AllMembersDialog.qml"));
}

QUrl GroupInfoViewModel::editChannelSource()
{
    return QUrl(QStringLiteral("qrc:/Quillora/features/chats/presentation/EditChannelDialog.qml"));
}

// The texts are taken by value because the coroutine outlives the call; its frame then owns them.
// Nothing of this object is read after the await, so each caller has to check for itself that the
// view model still exists before it goes on.
QCoro::Task<bool> GroupInfoViewModel::confirm(QString title, QString body, QString confirmLabel)
{
    ConfirmRequest request;
    request.title = std::move(title);
    request.message = std::move(body);
    request.confirmLabel = std::move(confirmLabel);
    request.cancelLabel = group_info_texts::kCancel;
    // Set here and not by the caller, so every question asked through this method is marked as
    // destructive.
    request.destructive = true;
    const bool yes = co_await m_services.overlays.confirm(std::move(request));
    co_return yes;
}

// Shows the outcome of a store call: no message means success and shows nothing. It reads members,
// so a coroutine must check its `QPointer` to this object before calling it; disposal is checked
// here.
void GroupInfoViewModel::say(const std::optional<QString> &message)
{
    if (message && !m_disposed)
        m_services.overlays.showToast(*message, AppToastTone::Failure);
}

// Takes the key that `actionsOf` gave out for a row. A key that names no action is dropped without
// a message.
void GroupInfoViewModel::runAction(const QString &userId, const QString &key)
{
    if (const std::optional<GroupMemberAction> action = memberActionFromKey(key))
        spawn(runMemberAction(userId, *action), "group member command");
}

QCoro::Task<> GroupInfoViewModel::runMemberAction(QString userId, GroupMemberAction action)
{
    // Only what the row offers now: a command the server would refuse is never sent.
    const std::optional<ChatMember> member = memberOf(userId);
    // Uses the same rule as the menu and asks it again, because the roster can change while a menu
    // is open. Example: a menu opened for a plain member still shows "makeAdmin" after that member
    // became an admin; the rule now yields "takeAdmin" instead, `contains` is false and the
    // command ends silently.
    if (m_disposed || !member || !m_inputs.store
        || !memberActionsOf(*member, m_inputs.store->isSelf(userId), capabilities()).contains(action))
        co_return;
    switch (action) {
    case GroupMemberAction::makeAdmin:
        co_await runSetRole(userId, QStringLiteral("admin"));
        break;
    // Taking the admin role away is a role change to "member"; there is no separate store call for
    // it.
    case GroupMemberAction::takeAdmin:
        co_await runSetRole(userId, QStringLiteral("member"));
        break;
    case GroupMemberAction::makeOwner:
        co_await runMakeOwner(userId);
        break;
    case GroupMemberAction::remove:
        co_await runRemove(userId);
        break;
    }
}

void GroupInfoViewModel::openMemberMenu(const QString &userId, double x, double y)
{
    spawn(runMemberMenu(userId, QPointF(x, y)), "group member menu");
}

// Opens nothing for an unknown member or for one the store reports as busy, so no second command
// can be picked from this menu while one is under way for that person.
QCoro::Task<> GroupInfoViewModel::runMemberMenu(QString userId, QPointF position)
{
    const std::optional<ChatMember> member = memberOf(userId);
    if (m_disposed || !member || !m_inputs.store || m_inputs.store->isBusy(userId))
        co_return;
    QPointer self(this);
    QList<DesktopActionMenuItem> items;
    for (GroupMemberAction action :
         memberActionsOf(*member, m_inputs.store->isSelf(userId), capabilities())) {
        // Indexed by the number of the enum value, so this order has to match `GroupMemberAction`:
        // makeOwner is 2 and takes the third glyph, the shield. Reordering the enum or adding a
        // value means changing this table too.
        static constexpr int kGlyphs[] = {0xE1A2 /* user-plus */, 0xE1A3 /* user-x */,
                                          0xE158 /* shield */, 0xE18E /* trash-2 */};
        // The entry runs later, perhaps after the screen is gone, so it holds a guarded pointer
        // and its own copy of the id. It goes through `runMemberAction`, which checks the action
        // anew. The last field marks removal alone among these actions.
        items.append({kGlyphs[int(action)], memberActionLabel(action),
                      [self, userId, action] {
                          if (self)
                              spawn(self->runMemberAction(userId, action), "group member command");
                      },
                      action == GroupMemberAction::remove});
    }
    co_await m_services.overlays.showDesktopActionMenu(std::move(items), position);
}

QCoro::Task<> GroupInfoViewModel::runSetRole(QString userId, QString role)
{
    QPointer<GroupStore> store = m_inputs.store;
    if (m_disposed || !store)
        co_return;
    QPointer self(this);
    // Both the store and this object can be destroyed during the wait. Only `self` is used
    // afterwards, and it is tested before `say` touches any member.
    const std::optional<QString> failure = co_await store->setRole(userId, role);
    if (self)
        say(failure);
}

QCoro::Task<> GroupInfoViewModel::runMakeOwner(QString userId)
{
    const std::optional<ChatMember> member = memberOf(userId);
    if (m_disposed || !member)
        co_return;
    QPointer self(this);
    // The name is put into the question from the copy of the member taken above, so a roster
    // change while the dialog is open does not alter it.
    const bool yes = co_await confirm(
        QStringLiteral("Сделать %1 владельцем?").arg(member->displayName),
        QStringLiteral("Вы станете администратором, и вернуть себе владение сможете только через "
                       "них. Отменить это самому нельзя."),
        QStringLiteral("Передать"));
    // The order of the tests matters: `m_disposed` and `m_inputs` are read through this object, so
    // `self` has to be tested before them. A refusal ends the command without any message.
    if (!yes || !self || m_disposed || !m_inputs.store)
        co_return;
    QPointer<GroupStore> store = m_inputs.store;
    const std::optional<QString> failure = co_await store->transferOwnership(userId);
    if (self)
        say(failure);
}

// Follows the steps of `runMakeOwner`: take the member, ask, check again that the screen and its
// store are there, send, then show a failure if there is one.
QCoro::Task<> GroupInfoViewModel::runRemove(QString userId)
{
    const std::optional<ChatMember> member = memberOf(userId);
    if (m_disposed || !member)
        co_return;
    QPointer self(this);
    const bool yes = co_await confirm(QStringLiteral("Исключить %1?").arg(member->displayName),
                                      QStringLiteral("Они потеряют доступ к переписке этой группы."),
                                      QStringLiteral("Исключить"));
    if (!yes || !self || m_disposed || !m_inputs.store)
        co_return;
    QPointer<GroupStore> store = m_inputs.store;
    const std::optional<QString> failure = co_await store->removeMember(userId);
    if (self)
        say(failure);
}

QCoro::Task<> GroupInfoViewModel::runLeave()
{
    // The right is checked before the question, so a group that cannot be left never shows the
    // dialog, even if the command is called directly.
    if (m_disposed || !capabilities().leave)
        co_return;
    QPointer self(this);
    const bool yes = co_await confirm(QStringLiteral("Покинуть группу?"),
                                      QStringLiteral("Переписка перестанет быть доступна."),
                                      QStringLiteral("Покинуть"));
    if (!yes || !self || m_disposed || !m_inputs.onLeave)
        co_return;
    // The leaving itself belongs to the callback. Nothing of this object is used after this await,
    // so the screen may close while it runs.
    co_await m_inputs.onLeave();
}

QCoro::Task<> GroupInfoViewModel::runDelete()
{
    // Deletion has its own right, separate from the one for leaving; otherwise the two commands
    // take the same course.
    if (m_disposed || !capabilities().deleteGroup)
        co_return;
    QPointer self(this);
    const bool yes = co_await confirm(
        QStringLiteral("Удалить группу?"),
        QStringLiteral("Группа пропадёт у всех участников, и переписка станет недоступна. "
                       "Отменить это нельзя."),
        QStringLiteral("Удалить"));
    if (!yes || !self || m_disposed || !m_inputs.onDelete)
        co_return;
    co_await m_inputs.onDelete();
}

QCoro::Task<> GroupInfoViewModel::runCopyId()
{
    const std::optional<GroupChatDetails> known = details();
    if (m_disposed || !known || !m_services.clipboard)
        co_return;
    // A shared copy in the coroutine frame keeps the clipboard alive until the write ends, even if
    // this view model and its services are destroyed in the meantime.
    std::shared_ptr<TextClipboard> clipboard = m_services.clipboard;
    QPointer self(this);
    const bool written = co_await clipboard->setText(known->id);
    // The toast confirms a real write only: a failed one shows nothing, and neither does a screen
    // that has closed.
    if (written && self && !m_disposed)
        m_services.overlays.showToast(group_info_texts::kIdCopied);
}

QCoro::Task<> GroupInfoViewModel::runMore(QPointF position)
{
    if (m_disposed)
        co_return;
    // On the desktop the sheet's rows open as the kit's action menu at the button, in the
    // same order and colours.
    QPointer self(this);
    QList<DesktopActionMenuItem> items;
    // Copying is offered whatever the rights are, while leaving and deleting each appear only with
    // their capability. The last field marks the two destructive rows.
    items.append({glyph::kCopy, group_info_texts::kCopyId,
                  [self] { if (self) self->copyId(); }, false});
    if (capabilities().leave)
        items.append({kLogOutGlyph, group_info_texts::kLeave,
                      [self] { if (self) self->leave(); }, true});
    if (capabilities().deleteGroup)
        items.append({glyph::kTrash, group_info_texts::kDelete,
                      [self] { if (self) self->deleteGroup(); }, true});
    co_await m_services.overlays.showDesktopActionMenu(std::move(items), position);
}

QCoro::Task<> GroupInfoViewModel::runAdd()
{
    // Held from before the dialog until the end: the additions go to the store whose roster
    // filtered the candidates, and the pointer turns null if that store is destroyed first.
    QPointer<GroupStore> store = m_inputs.store;
    if (m_disposed || !store || !mayAdd())
        co_return;
    // Colleagues that are members but not loaded yet stay candidates: the server's answer
    // tells about them.
    QSet<QString> memberIds;
    // Collected once into a set, so that each colleague and bot below costs one lookup and not a
    // walk through the roster.
    for (const ChatMember &member : store->members())
        memberIds.insert(member.userId);
    std::vector<WorkspaceUser> colleagues;
    for (const WorkspaceUser &user : m_inputs.users) {
        if (!memberIds.contains(user.id))
            colleagues.push_back(user);
    }
    std::vector<BotRecord> bots;
    for (const BotRecord &bot : m_inputs.bots) {
        // Bots are matched against the same ids as people, because the roster lists both by user
        // id. A revoked bot is no candidate even when it is not in the group.
        if (!memberIds.contains(bot.id) && !bot.revokedAt)
            bots.push_back(bot);
    }
    const GroupCapabilities rights = capabilities();
    // Declared before `dialog` and therefore destroyed after it: the dialog's model is scheduled
    // for deletion first, and only then is the store that its guest panel works on disposed.
    GuestStoreEnd guestStore;
    // Created without an owner, so `guestStore` is what ends it on each way out of this coroutine.
    if (offersGuests() && m_inputs.createGuestInvites)
        guestStore.store = m_inputs.createGuestInvites(nullptr);
    DialogModel<AddMembersViewModel> dialog;
    // Stays null when guests are not offered or no store was made; the dialog model is then built
    // without a guest panel.
    GuestInvitesViewModel *panel = nullptr;
    if (guestStore.store)
        panel = new GuestInvitesViewModel(*guestStore.store, rights.readInvites,
                                          rights.inviteGuests, m_services.overlays,
                                          m_services.clipboard, m_services.clock);
    dialog.model = new AddMembersViewModel(std::move(colleagues), std::move(bots),
                                           rights.addMembers, panel);
    ModalRequest request;
    request.source = addMembersSource();
    request.properties = {{QStringLiteral("model"), QVariant::fromValue<QObject *>(dialog.model)}};
    QPointer self(this);
    // Points at the open dialog's model only while the dialog is up; it is cleared as soon as the
    // wait below ends.
    m_addDialog = dialog.model.data();
    setOpenDialog(QStringLiteral("add"));
    const std::optional<QVariant> answer = co_await m_services.overlays.open(std::move(request));
    if (self) {
        m_addDialog = nullptr;
        setOpenDialog({});
    }
    // Comes before the early returns, so the panel is disposed after a cancelled dialog too, and
    // ahead of its store.
    if (panel)
        panel->dispose();
    if (!answer || !self || m_disposed)
        co_return;
    const AddParticipantsSelection selection = AddParticipantsSelection::fromVariant(*answer);
    if (selection.isEmpty() || !store)
        co_return;
    std::optional<QString> failure;
    if (!selection.memberIds.isEmpty())
        failure = co_await store->addMembers(selection.memberIds);
    // Bots go second and only if the people went through. With two people and one bot picked, a
    // failed `addMembers` skips the bot and leaves one message to show; with only a bot picked,
    // `failure` is still empty and the bot is sent. The store and the screen are tested again
    // because either can vanish during the first call.
    if (!failure && !selection.botIds.isEmpty() && store && self && !m_disposed)
        failure = co_await store->addBots(selection.botIds);
    if (self)
        say(failure);
}

QCoro::Task<> GroupInfoViewModel::runEdit()
{
    // A copy of the details, so the form opens with the values of this moment and later store
    // changes do not reach it.
    const std::optional<GroupChatDetails> known = details();
    QPointer<GroupStore> store = m_inputs.store;
    if (m_disposed || !known || !store || !known->capabilities.edit)
        co_return;
    DialogModel<EditChannelViewModel> dialog;
    // A missing description is edited as an empty text.
    dialog.model = new EditChannelViewModel(known->title, known->description.value_or(QString()),
                                            known->avatarUrl, m_inputs.uploader,
                                            m_services.framePhoto);
    ModalRequest request;
    request.source = editChannelSource();
    request.properties = {{QStringLiteral("model"), QVariant::fromValue<QObject *>(dialog.model)}};
    QPointer self(this);
    setOpenDialog(QStringLiteral("edit"));
    const std::optional<QVariant> answer = co_await m_services.overlays.open(std::move(request));
    if (self)
        setOpenDialog({});
    // Tested because the pointer reads null if the model was destroyed along with its dialog.
    if (dialog.model)
        dialog.model->dispose();
    if (!answer || !self || m_disposed || !store)
        co_return;
    // An answer that cannot be read as an edit result ends the command without saving.
    const std::optional<EditChannelResult> result = EditChannelResult::fromVariant(*answer);
    if (!result)
        co_return;
    const std::optional<QString> failure = co_await store->save(
        result->title, result->description, result->avatarAttachmentId, result->removeAvatar);
    if (self)
        say(failure);
}

QCoro::Task<> GroupInfoViewModel::runShowAll()
{
    if (m_disposed || !m_inputs.store)
        co_return;
    DialogModel<AllMembersViewModel> dialog;
    // The model works on this view model directly, not on a copy of the roster.
    dialog.model = new AllMembersViewModel(*this);
    ModalRequest request;
    request.source = allMembersSource();
    request.properties = {{QStringLiteral("model"), QVariant::fromValue<QObject *>(dialog.model)}};
    QPointer self(this);
    setOpenDialog(QStringLiteral("members"));
    // The answer is ignored: this dialog sends nothing back through its result. `self` is still
    // needed, as the screen can close while the list is open.
    co_await m_services.overlays.open(std::move(request));
    if (self)
        setOpenDialog({});
}

// This and the entry points below are ordinary calls that start a coroutine and do not wait for
// its end. A QCoro task starts running at once, so its first checks still happen inside the call,
// up to the first suspension.
void GroupInfoViewModel::copyId()
{
    spawn(runCopyId(), "copy the group id");
}

void GroupInfoViewModel::showMore(double x, double y)
{
    spawn(runMore(QPointF(x, y)), "group more menu");
}

void GroupInfoViewModel::add()
{
    spawn(runAdd(), "add group members");
}

void GroupInfoViewModel::edit()
{
    spawn(runEdit(), "edit the group");
}

void GroupInfoViewModel::showAll()
{
    spawn(runShowAll(), "all group members");
}

void GroupInfoViewModel::leave()
{
    spawn(runLeave(), "leave the group");
}

void GroupInfoViewModel::deleteGroup()
{
    spawn(runDelete(), "delete the group");
}

} // namespace quillora
