#pragma once
// Texts that the call and invitation controllers record and that the screens recognise by exact
// comparison to choose their own wording (the end-of-call toast, the invitation card). Both
// sides use these constants, so a change of wording cannot split them.

#include <QString>

namespace quillora::gazebo_texts {

// Terminal messages of a call that ended without the person's own hand.
inline const QString kGazeboDeleted = QStringLiteral("Беседка удалена");
inline const QString kGazeboAccessRevoked = QStringLiteral("Доступ к беседке отозван");

// Errors the invitation controller records for an invitation ("Сессия истекла" is
// kSessionExpired of the REST client's failures).
inline const QString kInvitationNoLongerValid = QStringLiteral("Приглашение больше не действует");
inline const QString kGazeboFull = QStringLiteral("В беседке нет свободных мест");

} // namespace quillora::gazebo_texts
