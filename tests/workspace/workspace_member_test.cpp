// The member record: reading it, and the version rules of its copies.

#include "auth/qt_printers.h"
#include "core/json/json.h"
#include "features/workspace/domain/workspace_member.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Checks how a WorkspaceMember is read from JSON and how its changed copies treat versions. Most
// cases start from one full record, an active admin at version 4, with the given keys laid over
// it; a key replaces its whole top-level value. Reading forgives an odd role, status or date but
// refuses a record without a usable id or version. The copies treat the version as an order: only
// a higher number changes anything.
Json memberJson(Json extra = Json::object())
{
    Json json = {{"id", "u7"},
                 {"displayName", "  Анна  "},
                 {"email", "anna@example.com"},
                 {"role", "admin"},
                 {"presence", {{"status", "online"}, {"lastSeenAt", "2026-01-01T10:00:00Z"}}},
                 {"status", "active"},
                 {"version", 4}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json[it.key()] = it.value();
    return json;
}

} // namespace

TEST(WorkspaceMember, ReadsTheUserAndTheMembership)
{
    const WorkspaceMember member =
        WorkspaceMember::fromJson(memberJson({{"status", "inactive"},
                                              {"deactivatedAt", "2026-01-02T03:00:00+03:00"}}));
    EXPECT_EQ(member.id(), "u7");
    // The blanks around the name in the record are trimmed for the title.
    EXPECT_EQ(member.title(), "Анна");
    EXPECT_EQ(member.role(), WorkspaceRole::admin);
    EXPECT_EQ(member.status, WorkspaceMemberStatus::inactive);
    // 03:00 at offset +03:00 is midnight UTC, so the offset is applied and not dropped.
    EXPECT_EQ(member.deactivatedAt, parseIso8601("2026-01-02T00:00:00Z"));
    EXPECT_EQ(member.version, 4);
    EXPECT_EQ(member.toString(), "WorkspaceMember(u7, v4)");
}

TEST(WorkspaceMember, LenientMembersAndRequiredVersion)
{
    // Unreadable values become unknown, or no time for the date, and the rest of the member
    // survives. Status names are matched with their case, so "Active" is unknown.
    const struct {
        const char *name;
        Json extra;
        WorkspaceRole role;
        WorkspaceMemberStatus status;
        bool deactivated;
    } readable[] = {
        {"unknown role", {{"role", "superuser"}}, WorkspaceRole::unknown, WorkspaceMemberStatus::active, false},
        {"no role", {{"role", nullptr}}, WorkspaceRole::unknown, WorkspaceMemberStatus::active, false},
        {"capitalised status", {{"status", "Active"}}, WorkspaceRole::admin, WorkspaceMemberStatus::unknown, false},
        {"status of a wrong type", {{"status", 1}}, WorkspaceRole::admin, WorkspaceMemberStatus::unknown, false},
        {"unreadable deactivation", {{"deactivatedAt", "not a date"}}, WorkspaceRole::admin, WorkspaceMemberStatus::active, false},
        {"owner", {{"role", "owner"}}, WorkspaceRole::owner, WorkspaceMemberStatus::active, false},
    };
    for (const auto &c : readable) {
        SCOPED_TRACE(c.name);
        const WorkspaceMember member = WorkspaceMember::fromJson(memberJson(c.extra));
        EXPECT_EQ(member.role(), c.role);
        EXPECT_EQ(member.status, c.status);
        EXPECT_EQ(member.deactivatedAt.has_value(), c.deactivated);
    }

    // The version must be an integer above zero: 4.0 is refused although it is whole. It is
    // checked before the id, so a record lacking both reports the version.
    const struct {
        const char *name;
        Json json;
        const char *reason;
    } malformed[] = {
        {"version 0", memberJson({{"version", 0}}), "workspace member without a version"},
        {"negative version", memberJson({{"version", -2}}), "workspace member without a version"},
        {"version as text", memberJson({{"version", "4"}}), "workspace member without a version"},
        {"version as real", memberJson({{"version", 4.0}}), "workspace member without a version"},
        {"version before the id", Json{{"version", nullptr}}, "workspace member without a version"},
        {"no id", Json{{"version", 1}}, "user without an id"},
        {"empty id", memberJson({{"id", ""}}), "user without an id"},
    };
    for (const auto &c : malformed) {
        SCOPED_TRACE(c.name);
        // A plain try block, because the message is compared too. The line after the call is
        // reached only if nothing was thrown.
        try {
            WorkspaceMember::fromJson(c.json);
            ADD_FAILURE() << "read";
        } catch (const FormatException &error) {
            EXPECT_EQ(error.message(), c.reason);
        }
        // tryFrom refuses the same records with an empty result instead of an exception.
        EXPECT_FALSE(WorkspaceMember::tryFrom(c.json));
    }
}

TEST(WorkspaceMember, CopiesApplyOnlyNewerVersions)
{
    const WorkspaceMember member = WorkspaceMember::fromJson(
        memberJson({{"status", "inactive"}, {"deactivatedAt", "2026-01-01T00:00:00Z"}}));

    // The held version is 4, so 4 and 3 are both too old and the copy equals the original, status
    // and role included.
    EXPECT_EQ(member.withStatus(WorkspaceMemberStatus::active, 4), member);
    EXPECT_EQ(member.withStatus(WorkspaceMemberStatus::inactive, 3), member);
    EXPECT_EQ(member.withRole(WorkspaceRole::member, 4), member);

    // Reactivation drops the deactivation time and leaves presence alone.
    const WorkspaceMember back = member.withStatus(WorkspaceMemberStatus::active, 5);
    EXPECT_EQ(back.status, WorkspaceMemberStatus::active);
    EXPECT_EQ(back.version, 5);
    EXPECT_FALSE(back.deactivatedAt);
    EXPECT_EQ(back.user.presence, PresenceStatus::online);

    // Closing access also turns presence offline, but the last seen time is kept.
    const WorkspaceMember closedAgain = back.withStatus(WorkspaceMemberStatus::inactive, 6);
    EXPECT_EQ(closedAgain.user.presence, PresenceStatus::offline);
    EXPECT_EQ(closedAgain.user.lastSeenAt, member.user.lastSeenAt);
    EXPECT_FALSE(closedAgain.deactivatedAt); // none given, none held

    // With no time given the held one stays; a given time replaces it.
    const WorkspaceMember keptTime = member.withStatus(WorkspaceMemberStatus::inactive, 6);
    EXPECT_EQ(keptTime.deactivatedAt, member.deactivatedAt);
    const Instant later = *parseIso8601("2026-02-01T00:00:00Z");
    EXPECT_EQ(member.withStatus(WorkspaceMemberStatus::inactive, 6, later).deactivatedAt, later);

    // Versions may jump, here from 4 to 9. A role change touches neither the status nor the
    // deactivation time.
    const WorkspaceMember demoted = member.withRole(WorkspaceRole::member, 9);
    EXPECT_EQ(demoted.user.role, "member");
    EXPECT_EQ(demoted.version, 9);
    EXPECT_EQ(demoted.status, WorkspaceMemberStatus::inactive);
    EXPECT_EQ(demoted.deactivatedAt, member.deactivatedAt);
}
