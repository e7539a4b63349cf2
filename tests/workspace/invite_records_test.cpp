// The invite records: how each reply reads, and the state an invite shows.

#include "auth/qt_printers.h"
#include "core/json/json.h"
#include "features/workspace/domain/chat_invite_outcome.h"
#include "features/workspace/domain/invite_acceptance.h"
#include "features/workspace/domain/invite_preview.h"
#include "features/workspace/domain/workspace_invite.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Feeds short JSON replies to the fromJson() readers of the invite records and compares fields,
// derived states and refusals. complaintOf() runs one reader and returns the text of the
// FormatException it raised, or "(read)" if there was none, so a refusal is checked by its
// message; another kind of exception passes through and fails the test. Many loose values are
// tolerated, while a record without its essential parts is refused.
template<typename Read>
QString complaintOf(Read read)
{
    try {
        read();
    } catch (const FormatException &error) {
        return error.message();
    }
    return QStringLiteral("(read)");
}

} // namespace

TEST(InviteRecords, AnInviteReadsLenientlyButNeedsAnIdAndAnExpiry)
{
    // Odd values fall back instead of failing: an unfamiliar state becomes unknown, a maximum of 0
    // becomes absent, -3 used becomes 0, a blank e-mail and an unreadable revocation date become
    // absent, and the label loses its outer spaces. The expiry is an instant: midnight on 1
    // February at +03:00 is 21:00 UTC on 31 January.
    const WorkspaceInvite invite = WorkspaceInvite::fromJson(parseJson(
        R"({"id":"i1","state":"paused","expiresAt":"2026-02-01T00:00:00+03:00","maxUses":0,
            "usedCount":-3,"email":"  ","label":" Подрядчик ","revokedAt":"never"})"));
    EXPECT_EQ(invite.state, WorkspaceInviteState::unknown);
    EXPECT_EQ(invite.expiresAt, parseIso8601("2026-01-31T21:00:00Z"));
    EXPECT_EQ(invite.createdAt, invite.expiresAt); // no creation time: the expiry
    EXPECT_FALSE(invite.maxUses);
    EXPECT_EQ(invite.usedCount, 0);
    EXPECT_FALSE(invite.email);
    EXPECT_EQ(invite.label, "Подрядчик");
    EXPECT_FALSE(invite.revokedAt);

    EXPECT_EQ(complaintOf([] { WorkspaceInvite::fromJson(parseJson(R"({"id":"i1"})")); }),
              "invite without an id or an expiry");
    EXPECT_EQ(complaintOf([] {
                  WorkspaceInvite::fromJson(parseJson(R"({"id":"","expiresAt":"2026-01-01"})"));
              }),
              "invite without an id or an expiry");
    // An unreadable expiry is refused too, but the wording is not fixed here: any message other
    // than "(read)" will do.
    EXPECT_NE(complaintOf([] {
                  WorkspaceInvite::fromJson(parseJson(R"({"id":"i","expiresAt":"soon"})"));
              }),
              "(read)");
}

TEST(InviteRecords, TheStateShownAtAMoment)
{
    const Instant now = *parseIso8601("2026-01-10T00:00:00Z");
    // At the exact instant of expiry an invite is already expired. Two uses of two exhaust it, two
    // of three do not, and a revoked one stays revoked although its expiry on 1 January has passed
    // too.
    const struct {
        const char *name;
        const char *json;
        WorkspaceInviteState shown;
    } cases[] = {
        {"active", R"({"id":"i","state":"active","expiresAt":"2026-01-11T00:00:00Z"})",
         WorkspaceInviteState::active},
        {"expiring now", R"({"id":"i","state":"active","expiresAt":"2026-01-10T00:00:00Z"})",
         WorkspaceInviteState::expired},
        {"used up", R"({"id":"i","state":"active","expiresAt":"2026-02-01T00:00:00Z","maxUses":2,"usedCount":2})",
         WorkspaceInviteState::exhausted},
        {"uses left", R"({"id":"i","state":"active","expiresAt":"2026-02-01T00:00:00Z","maxUses":3,"usedCount":2})",
         WorkspaceInviteState::active},
        {"revoked stays revoked", R"({"id":"i","state":"revoked","expiresAt":"2026-01-01T00:00:00Z"})",
         WorkspaceInviteState::revoked},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WorkspaceInvite::fromJson(parseJson(c.json)).stateAt(now), c.shown);
    }
}

TEST(InviteRecords, PreviewAcceptanceAndCreation)
{
    EXPECT_EQ(InvitePreview::fromJson(parseJson(R"({"workspace":{"name":"Команда"}})")).name,
              "Команда");
    // A missing name is tolerated as empty and a number is read as text; a workspace that is no
    // object is refused.
    EXPECT_EQ(InvitePreview::fromJson(parseJson(R"({"workspace":{}})")).name, "");
    EXPECT_EQ(InvitePreview::fromJson(parseJson(R"({"workspace":{"name":42}})")).name, "42");
    EXPECT_EQ(complaintOf([] { InvitePreview::fromJson(parseJson(R"({"workspace":"x"})")); }),
              "preview without a workspace");

    EXPECT_EQ(InviteAcceptance::fromJson(parseJson(R"({"workspaceId":"w9","x":1})")).workspaceId,
              "w9");
    EXPECT_EQ(complaintOf([] { InviteAcceptance::fromJson(parseJson(R"({"workspaceId":""})")); }),
              "acceptance without a workspace");

    const CreatedInvite created = CreatedInvite::fromJson(parseJson(
        R"({"invite":{"id":"i1","expiresAt":"2026-01-01T00:00:00Z"},"url":"https://x/invite#t"})"));
    // The url holds the invite's token in its fragment, so the printable form leaves it out.
    EXPECT_FALSE(created.toString().contains("invite#t"));
    EXPECT_EQ(complaintOf([] {
                  CreatedInvite::fromJson(parseJson(R"({"invite":{"id":"i1","expiresAt":"2026-01-01T00:00:00Z"},"url":""})"));
              }),
              "create answered without an invite or a url");
}

TEST(InviteRecords, ChatInviteOutcomes)
{
    const ChatInviteOutcome accepted = ChatInviteOutcome::fromJson(
        parseJson(R"({"accepted":true,"chatId":"g1","homeWorkspaceId":"w1","alreadyMember":1})"));
    EXPECT_TRUE(accepted.isAccepted());
    EXPECT_EQ(accepted.chatId, "g1");
    EXPECT_EQ(accepted.homeWorkspaceId, "w1");
    EXPECT_FALSE(accepted.alreadyMember); // only JSON true counts
    EXPECT_TRUE(ChatInviteOutcome::fromJson(
                    parseJson(R"({"accepted":true,"chatId":"g1","homeWorkspaceId":"w1","alreadyMember":true})"))
                    .alreadyMember);
    // Here "accepted" is absent and below it is false; in both cases "next" decides the outcome.
    EXPECT_EQ(ChatInviteOutcome::fromJson(parseJson(R"({"next":"choose_home_workspace"})")).kind,
              ChatInviteOutcomeKind::chooseHomeWorkspace);
    EXPECT_EQ(ChatInviteOutcome::fromJson(parseJson(R"({"accepted":false,"next":"create_workspace"})")).kind,
              ChatInviteOutcomeKind::createWorkspace);
    EXPECT_EQ(complaintOf([] { ChatInviteOutcome::fromJson(parseJson(R"({"accepted":true,"chatId":"g1"})")); }),
              "acceptance without a chat or a home");
    // An unknown next step is refused, not mapped to one of the known ones.
    EXPECT_EQ(complaintOf([] { ChatInviteOutcome::fromJson(parseJson(R"({"next":"wait"})")); }),
              "neither accepted nor a next step");
}
