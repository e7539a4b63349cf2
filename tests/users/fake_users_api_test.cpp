// The scriptable users and profile clients that store tests use.

#include "auth/qt_printers.h"
#include "event_loop.h"
#include "fake_users_api.h"
#include "pending.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

// Checks that the scripted users and profile clients give the answers queued for them, throw the
// queued errors and log the arguments of their calls. Each answer is queued before the call that
// uses it.
TEST(FakeUsersApi, ScriptsAndLogs)
{
    FakeUsersApi users;
    users.onList.succeed(WorkspaceUserPage{{WorkspaceUser::fromJson(Json{{"id", "u1"}})}, std::nullopt});
    users.onById.fail(UsersSessionInvalidException());
    EXPECT_EQ(test::waitFor(users.list(QStringLiteral("t"), QStringLiteral("ан"))).items.at(0).id,
              "u1");
    EXPECT_THROW(test::waitFor(users.byId(QStringLiteral("t"), QStringLiteral("u2"))),
                 UsersSessionInvalidException);
    // The cursor was not passed, yet it is logged as null instead of being left out.
    EXPECT_EQ(users.log.argsOf(QStringLiteral("list")).at(0),
              (Json{{"token", "t"}, {"query", "ан"}, {"cursor", nullptr}}));
    // std::nullopt scripts the answer "nobody", not a missing answer.
    users.onById.succeed(std::nullopt);
    EXPECT_EQ(test::waitFor(users.byId(QStringLiteral("t"), QStringLiteral("u3"))), std::nullopt);

    FakeProfileApi profile;
    profile.onUpdate.immediate = true;
    profile.onUpdate.succeed(WorkspaceUser::fromJson(Json{{"id", "u1"}, {"profileVersion", 2}}));
    Pending<WorkspaceUser> saved(profile.update(QStringLiteral("t"), 1, std::nullopt,
                                                ProfileEdit<QString>::set(std::nullopt), {}, {},
                                                ProfileEdit<QString>::set(QStringLiteral("a1"))));
    EXPECT_TRUE(saved.isDone()); // immediate: no trip through the event loop
    EXPECT_EQ(saved.value()->profileVersion, 2);
    // Edits left unset, here jobTitle and about, have no key in the log, while lastName set to
    // none appears as null. The first name was absent too, so it has no key either.
    EXPECT_EQ(profile.log.argsOf(QStringLiteral("update")).at(0),
              (Json{{"token", "t"}, {"expectedVersion", 1}, {"lastName", nullptr},
                    {"avatarAttachmentId", "a1"}}));
}
