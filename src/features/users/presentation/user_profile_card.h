#pragma once
// Opens a colleague's profile card over a dimmed barrier: the caller's known data at once, one
// fresh read of the person, "Написать" when the caller gives a message action, "Закрыть".
// Completes when the card has closed; "Написать" closes the card first and then runs the action.
//
//     spawn(UserProfileCard::show(overlays, directory, clock, user.id, user,
//                                 [this, id = user.id] { openDirectChat(id); }));

#include "core/time/clock.h"
#include "features/users/domain/workspace_user.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace quillora {

class Overlays;
class UserDirectoryStore;
class UserProfileCardModel;

class UserProfileCard {
public:
    // The card's content for the overlay layer, and the value it closes with after "Написать".
    static QUrl source();
    static QString messageResult() { return QStringLiteral("message"); }

    // `directory` and `clock` must outlive the card. `onOpened` is handed the card's state as
    // the card opens (it is deleted later, once the card has closed: hold it by QPointer).
    static QCoro::Task<> show(Overlays &overlays, UserDirectoryStore &directory, Clock &clock,
                              QString userId, std::optional<WorkspaceUser> user,
                              std::function<void()> onMessage = {},
                              std::function<void(UserProfileCardModel &)> onOpened = {});
};

} // namespace quillora
