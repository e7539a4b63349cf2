// A colleague's profile card over the home for `--open`: "user-card" opens the colleague of the
// list's first direct chat, "user-card:<name>" the person of the directory with that name. The
// card is the one a person opens (its own read of the person, "Написать" opening the direct
// chat); the screenshot waits until that read has ended.

#include "app/open/open_target.h"

#include "core/async/spawn.h"
#include "features/chats/data/chat_list_store.h"
#include "features/home/presentation/home_view_model.h"
#include "features/users/data/user_directory_store.h"
#include "features/users/presentation/user_profile_card.h"
#include "features/users/presentation/user_profile_card_model.h"

#include <QPointer>
#include <QTextStream>

#include <memory>

namespace quillora {

namespace {

struct CardOpening {
    QPointer<UserProfileCardModel> card;
};

// The person the target names, read from the directory as far as needed; none when there is
// no such person.
QCoro::Task<std::optional<WorkspaceUser>> personFor(QPointer<UserDirectoryStore> directory,
                                                    std::shared_ptr<const ChatListItem> direct,
                                                    QString name)
{
    if (!directory)
        co_return std::nullopt;
    if (direct) {
        std::optional<WorkspaceUser> colleague =
            co_await directory->findColleagueForDirectChat(direct->id, direct->title);
        if (colleague || !directory)
            co_return colleague;
        // Not known through the chat: the person the chat is titled after.
        name = direct->title;
    }
    if (directory->isEmpty())
        co_await directory->load();
    if (!directory)
        co_return std::nullopt;
    for (const WorkspaceUser &user : directory->users()) {
        if (user.displayName == std::optional(name))
            co_return user;
    }
    co_return std::nullopt;
}

QCoro::Task<> openCard(std::shared_ptr<CardOpening> opening, Overlays *overlays, Clock *clock,
                       QPointer<UserDirectoryStore> directory, QPointer<HomeViewModel> home,
                       std::shared_ptr<const ChatListItem> direct, QString name)
{
    const std::optional<WorkspaceUser> person = co_await personFor(directory, direct, name);
    if (!directory || !home)
        co_return;
    if (!person) {
        QTextStream(stderr) << "--open: nobody named \"" << (direct ? direct->title : name)
                            << "\" in the directory" << Qt::endl;
        co_return;
    }
    const QString id = person->id;
    auto message = [home, id] {
        if (home)
            home->openUserById(id);
    };
    auto opened = [opening](UserProfileCardModel &card) { opening->card = &card; };
    co_await UserProfileCard::show(*overlays, *directory, *clock, id, person, std::move(message),
                                   std::move(opened));
}

OpenResult openUserCard(OpenTargetContext &context)
{
    if (!context.overlays)
        return OpenResult::failed(QStringLiteral("no overlay layer to open the card on"));
    std::shared_ptr<const ChatListItem> direct;
    if (context.argument.isEmpty()) {
        for (const ChatListItemPtr &row : context.chats.items()) {
            if (row->kind == ChatKind::direct) {
                direct = row;
                break;
            }
        }
        if (!direct)
            return OpenResult::failed(QStringLiteral("no direct chat to take a colleague from"));
    }
    auto opening = std::make_shared<CardOpening>();
    spawn(openCard(opening, context.overlays, &context.clock, QPointer(&context.directory),
                   QPointer(&context.home), direct, context.argument),
          "open a profile card");
    return OpenResult::showing([opening] { return opening->card && !opening->card->loading(); });
}

} // namespace

} // namespace quillora

QUILLORA_OPEN_TARGET(userCardTarget, {
    .name = QStringLiteral("user-card"),
    .argument = {},
    .description = QStringLiteral("the profile card of the colleague of the first direct chat"),
    .open = quillora::openUserCard,
})

QUILLORA_OPEN_TARGET(namedUserCardTarget, {
    .name = QStringLiteral("user-card"),
    .argument = QStringLiteral("name"),
    .description = QStringLiteral("the profile card of the colleague with this name"),
    .open = quillora::openUserCard,
})
