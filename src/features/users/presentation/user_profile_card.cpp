/*
 * Shows one person's card as a modal and stays suspended until it closes. The coroutine owns the
 * card's model, starts its read before the overlay opens and hands the view a plain pointer to it,
 * then marks it closed and runs the message action if that was the result.
 */
#include "features/users/presentation/user_profile_card.h"

#include "features/users/presentation/user_profile_card_model.h"
#include "ui/kit/overlays.h"

#include <memory>

namespace quillora {

QUrl UserProfileCard::source()
{
    return QUrl(QStringLiteral("qrc:/Quillora/features/users/presentation/UserProfileCard.qml"));
}

QCoro::Task<> UserProfileCard::show(Overlays &overlays, UserDirectoryStore &directory,
                                    Clock &clock, QString userId,
                                    std::optional<WorkspaceUser> user,
                                    std::function<void()> onMessage,
                                    std::function<void(UserProfileCardModel &)> onOpened)
{
    // Deleted later, not here: the card's view may still read it while it fades out.
    std::unique_ptr<UserProfileCardModel, void (*)(UserProfileCardModel *)> model(
        new UserProfileCardModel(directory, clock, std::move(userId), std::move(user),
                                 static_cast<bool>(onMessage)),
        [](UserProfileCardModel *card) { card->deleteLater(); });
    model->start();
    if (onOpened)
        onOpened(*model);

    ModalRequest request;
    request.source = source();
    request.properties = {{QStringLiteral("model"), QVariant::fromValue<QObject *>(model.get())}};
    const std::optional<QVariant> result = co_await overlays.open(std::move(request));
    // Comes before the action, so a read still in flight can no longer change the card.
    model->close();
    // A dismissal without a result, or with another value, skips the action.
    if (onMessage && result && result->toString() == messageResult())
        onMessage();
}

} // namespace quillora
