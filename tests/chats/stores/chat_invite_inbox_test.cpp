// The chat invite inbox over the real chat-invites client and the fake workspace server: an
// offer that never accepts by itself, the transition table, the command id kept across a
// retry, the accepted chat offered for 30 s on the fake clock, and late answers.

#include "features/chats/data/chat_invite_inbox.h"
#include "features/chats/presentation/chat_invite_scope.h"
#include "features/workspace/data/http_chat_invites_api.h"
#include "workspace/workspace_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace quillora {
// GoogleTest finds this printer by argument-dependent lookup, so it must stay in the namespace of
// ChatInvitePhase rather than in the anonymous one below. Failed phase comparisons then print the
// phase's name.
inline void PrintTo(ChatInvitePhase phase, std::ostream *out)
{
    *out << toName(phase).toStdString();
}
} // namespace quillora

namespace {

// Requests are counted, held and failed by this exact path. If it drifted from the path the client
// posts to, the expectations of zero accepts would pass without checking anything.
const QString kAccept = QStringLiteral("/v1/chat-invites/accept");
// The complete acceptance, shared by most tests. It leaves out alreadyMember, which the inbox has
// to read as false.
const Json kAccepted{{"accepted", true}, {"chatId", "g1"}, {"homeWorkspaceId", "w1"}};

class ChatInviteInboxTest : public ::testing::Test {
public: // the case tables arrange the fixture's parts
    // GoogleTest runs this once per test, and the acceptance table calls it again for each row. A
    // repeat gives a new token and a new inbox, but leaves session, the offline switch, adopted,
    // phases and the counters as they were.
    void SetUp() override
    {
        token = env.state.newToken();
        env.state.chatInvites.insert(token, kAccepted);
        makeInbox();
    }

    void makeInbox()
    {
        // The callbacks read the fixture's members when they are called, so a test can change
        // session or adoptionFails after the inbox is built. The new inbox is constructed before
        // the assignment deletes the old one, whose connections end with it.
        inbox = std::make_unique<ChatInviteInbox>(
            api, [this] { return session; },
            [] {
                // The second home has a null name. QString treats null and empty as equal, so the
                // expected pair of "w2" and "" matches it.
                return QList<ChatInviteHome>{{QStringLiteral("w1"), QStringLiteral("Работа")},
                                             {QStringLiteral("w2"), QString()}};
            },
            [this](ChatInviteOutcome accepted) -> QCoro::Task<> {
                // Recorded before the possible throw, so that a failed adoption still counts as
                // one attempt.
                adopted.append(accepted);
                // The co_return below makes the lambda a coroutine, so this exception is kept in
                // the task and reaches the code that awaits it, not the code that merely calls it.
                if (adoptionFails)
                    throw std::runtime_error("workspace switch failed");
                co_return;
            },
            env.clock);
        // Every notification is counted, but a phase is stored only when it differs from the last
        // one stored: ready, ready, accepting gives two entries. Tests can compare the path
        // through the phases without depending on how often each one is announced.
        QObject::connect(inbox.get(), &ChatInviteInbox::changed, [this] {
            ++changes;
            if (phases.isEmpty() || phases.last() != inbox->phase())
                phases.append(inbox->phase());
        });
        QObject::connect(inbox.get(), &ChatInviteInbox::acceptedChatIdChanged,
                         [this] { ++acceptedChanges; });
    }

    int accepts() const { return env.server.requestCount(kAccept); }
    // Dereferences the recorded request without a check, so it may be called only after an accept
    // has reached the server.
    Json lastAcceptBody() const { return env.server.lastRequest(kAccept)->jsonBody(); }

    // Declared first because the api and session initialisers below use it. Members are destroyed
    // in reverse order, so it also outlives the inbox, which works with its clock.
    WorkspaceServer env;
    HttpChatInvitesApi api{env.server.baseUrl(), env.client, env.clock};
    // No value means signed out. The inbox asks for it through a callback, so a change here takes
    // effect at the inbox's next question.
    std::optional<QString> session = env.token;
    QString token;
    QList<ChatInviteOutcome> adopted;
    bool adoptionFails = false;
    QList<ChatInvitePhase> phases;
    int changes = 0;
    int acceptedChanges = 0;
    // Declared last and therefore destroyed first, while the api, the clock and the members
    // captured by its callbacks still exist.
    std::unique_ptr<ChatInviteInbox> inbox;
};

} // namespace

TEST_F(ChatInviteInboxTest, AnOfferNeverAcceptsWithoutTheExplicitJoin)
{
    test::waitFor(inbox->offer(token));
    EXPECT_EQ(inbox->phase(), ChatInvitePhase::ready);
    EXPECT_TRUE(inbox->isVisible());
    EXPECT_TRUE(inbox->isShown());
    // None of these calls may move a ready offer on. Other tests show where they do act: resume
    // after a sign-in or a stand-aside, retry after a failure, and chooseHome once the server has
    // asked for a home.
    test::waitFor(inbox->resume(true));
    test::waitFor(inbox->retry());
    test::waitFor(inbox->chooseHome(QStringLiteral("w1")));
    test::waitFor(inbox->offer(token)); // the same link again
    // Runs whatever is still queued before the zero is checked. An accept that was scheduled but
    // not yet sent would otherwise be missed.
    drain();
    EXPECT_EQ(accepts(), 0);
    EXPECT_TRUE(adopted.isEmpty());
    EXPECT_EQ(inbox->phase(), ChatInvitePhase::ready);

    test::waitFor(inbox->join());
    EXPECT_EQ(accepts(), 1);
    // The list holds the whole history since the inbox was built, so it also proves that the calls
    // before join added no phase of their own.
    EXPECT_EQ(phases, (QList{ChatInvitePhase::ready, ChatInvitePhase::accepting,
                             ChatInvitePhase::idle}));
    const Json body = lastAcceptBody();
    EXPECT_EQ(lenientString(body, "token"), token);
    // A first join names no home. The "w1" adopted below comes from the server's answer.
    EXPECT_FALSE(body.contains("homeWorkspaceId"));
    ASSERT_EQ(adopted.size(), 1);
    EXPECT_EQ(adopted[0].homeWorkspaceId, "w1");
    EXPECT_EQ(inbox->acceptedChatId(), "g1");
    EXPECT_FALSE(inbox->alreadyMember());
    EXPECT_FALSE(inbox->isVisible());
    EXPECT_FALSE(inbox->hasToken());
    EXPECT_FALSE(inbox->commandId());
}

TEST_F(ChatInviteInboxTest, ALinkOpenedWhileSignedOutWaitsForTheSignInAndThenForJoin)
{
    session.reset();
    test::waitFor(inbox->offer(token));
    EXPECT_EQ(inbox->phase(), ChatInvitePhase::needsSignIn);
    // Standing aside only hides the card. The phase and the token stay, which is what lets resume
    // bring the offer back later.
    inbox->standAside();
    EXPECT_FALSE(inbox->isVisible());
    EXPECT_EQ(inbox->phase(), ChatInvitePhase::needsSignIn);
    test::waitFor(inbox->join()); // not offered for joining yet
    EXPECT_EQ(accepts(), 0);

    session = env.token;
    // False says that there is no workspace yet. That is enough to leave needsSignIn, whereas an
    // offer waiting for a workspace stays hidden until resume gets true.
    test::waitFor(inbox->resume(false)); // signed in, no workspace yet
    EXPECT_EQ(inbox->phase(), ChatInvitePhase::ready);
    EXPECT_TRUE(inbox->isVisible());
    EXPECT_EQ(accepts(), 0);

    session.reset(); // the session went before the person pressed join
    // Join asks for the session again instead of relying on the ready phase. Without one it goes
    // back to needsSignIn and sends nothing, so the final count is 1 although join was called
    // three times.
    test::waitFor(inbox->join());
    EXPECT_EQ(inbox->phase(), ChatInvitePhase::needsSignIn);
    session = env.token;
    test::waitFor(inbox->resume(true));
    test::waitFor(inbox->join());
    EXPECT_EQ(inbox->acceptedChatId(), "g1");
    EXPECT_EQ(accepts(), 1);
}

TEST_F(ChatInviteInboxTest, WhatTheAcceptanceAnswers)
{
    struct Case {
        const char *name;
        std::function<void(ChatInviteInboxTest &)> arrange;
        ChatInvitePhase phase;
        std::optional<QString> error;
        bool tokenKept;
        bool commandIdKept;
    };
    // The last column follows one rule. The command id is kept when the outcome remains unknown,
    // as with no connection or an incomplete answer, because the server may already have carried
    // the command out. It is dropped after a clear answer: an acceptance, a next step, an invalid
    // link, an error code or a refused session. The token goes only when the offer is finished, by
    // acceptance or as invalid.
    const Case cases[] = {
        {"accepted", [](ChatInviteInboxTest &) {}, ChatInvitePhase::idle, std::nullopt, false, false},
        {"choose a home",
         [](ChatInviteInboxTest &t) { t.env.state.chatInvites[t.token] = Json{{"next", "choose_home_workspace"}}; },
         ChatInvitePhase::chooseHome, std::nullopt, true, false},
        {"create a workspace",
         [](ChatInviteInboxTest &t) { t.env.state.chatInvites[t.token] = Json{{"next", "create_workspace"}}; },
         ChatInvitePhase::createWorkspace, std::nullopt, true, false},
        {"invalid link", [](ChatInviteInboxTest &t) { t.env.state.chatInvites.remove(t.token); },
         ChatInvitePhase::invalid, std::nullopt, false, false},
        {"no connection", [](ChatInviteInboxTest &t) { t.env.client.offline = 1; },
         ChatInvitePhase::failed, QStringLiteral("Нет соединения"), true, true},
        {"an empty chat id",
         [](ChatInviteInboxTest &t) {
             // Accepted is true here, yet without a usable chat id there is nothing to open, so
             // the inbox treats the answer as incomplete and not as a success.
             t.env.state.chatInvites[t.token] = Json{{"accepted", true}, {"chatId", ""}, {"homeWorkspaceId", "w1"}};
         },
         ChatInvitePhase::failed, QStringLiteral("Сервер вернул неполный ответ"), true, true},
        {"neither accepted nor a step",
         [](ChatInviteInboxTest &t) { t.env.state.chatInvites[t.token] = Json{{"next", "wait"}}; },
         ChatInvitePhase::failed, QStringLiteral("Сервер вернул неполный ответ"), true, true},
        {"full group",
         [](ChatInviteInboxTest &t) { t.env.server.failNext(kAccept, 409, QStringLiteral("group_member_limit_exceeded")); },
         ChatInvitePhase::failed, QStringLiteral("В группе уже максимум участников"), true, false},
        {"unknown code",
         [](ChatInviteInboxTest &t) { t.env.server.failNext(kAccept, 500, QStringLiteral("boom")); },
         ChatInvitePhase::failed, QStringLiteral("Не удалось войти в группу"), true, false},
        {"session", [](ChatInviteInboxTest &t) { t.session = QStringLiteral("not-a-session"); },
         ChatInvitePhase::failed, QStringLiteral("Сессия истекла"), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Called by hand so that each row starts with its own token and inbox. The two lines after
        // it restore what SetUp leaves alone and an earlier row may have changed.
        SetUp();
        session = env.token;
        env.client.offline = 0;
        test::waitFor(inbox->offer(token));
        // Arranged after the offer, so only the join meets the altered conditions. It also has to
        // follow SetUp, because the rows edit the answer stored under the current token.
        c.arrange(*this);
        test::waitFor(inbox->join());
        EXPECT_EQ(inbox->phase(), c.phase);
        EXPECT_EQ(inbox->error(), c.error);
        EXPECT_EQ(inbox->hasToken(), c.tokenKept);
        EXPECT_EQ(inbox->commandId().has_value(), c.commandIdKept);
        EXPECT_EQ(inbox->acceptedChatId().has_value(), c.phase == ChatInvitePhase::idle);
    }
}

TEST_F(ChatInviteInboxTest, ChoosingAHomeAcceptsIntoIt)
{
    env.state.chatInvites[token] = Json{{"next", "choose_home_workspace"}};
    test::waitFor(inbox->offer(token));
    test::waitFor(inbox->join());
    ASSERT_EQ(inbox->phase(), ChatInvitePhase::chooseHome);
    EXPECT_EQ(inbox->homes(), (QList<ChatInviteHome>{{"w1", "Работа"}, {"w2", ""}}));
    // Taken before chooseHome, whose request replaces this one as the last recorded body.
    const QString first = lenientString(lastAcceptBody(), "commandId").value();

    // The stored answer still asks for a home. Naming one in the request is what gets the invite
    // accepted this time.
    test::waitFor(inbox->chooseHome(QStringLiteral("w2")));
    EXPECT_EQ(lenientString(lastAcceptBody(), "homeWorkspaceId"), "w2");
    EXPECT_NE(lenientString(lastAcceptBody(), "commandId"), first); // a new command
    EXPECT_EQ(inbox->phase(), ChatInvitePhase::idle);
    ASSERT_EQ(adopted.size(), 1);
    EXPECT_EQ(adopted[0].homeWorkspaceId, "w2");
}

TEST_F(ChatInviteInboxTest, CreatingAWorkspaceFirst)
{
    env.state.chatInvites[token] = Json{{"next", "create_workspace"}};
    test::waitFor(inbox->offer(token));
    test::waitFor(inbox->join());
    ASSERT_EQ(inbox->phase(), ChatInvitePhase::createWorkspace);
    test::waitFor(inbox->resume(true)); // still shown: nothing
    EXPECT_EQ(inbox->phase(), ChatInvitePhase::createWorkspace);

    inbox->standAside();
    // Being hidden is not enough: without a workspace the offer stays away. It returns only when
    // it is hidden and resume is given true.
    test::waitFor(inbox->resume(false)); // no workspace yet
    EXPECT_FALSE(inbox->isVisible());
    env.state.chatInvites[token] = kAccepted;
    test::waitFor(inbox->resume(true));
    EXPECT_EQ(inbox->phase(), ChatInvitePhase::ready);
    EXPECT_TRUE(inbox->isVisible());
    EXPECT_EQ(accepts(), 1); // back on the card, not accepted
    test::waitFor(inbox->join());
    EXPECT_EQ(inbox->acceptedChatId(), "g1");
}

TEST_F(ChatInviteInboxTest, ARetryRepeatsTheCommandOnlyAfterAFailureWithoutACode)
{
    env.state.chatInvites[token] = Json{{"next", "choose_home_workspace"}};
    test::waitFor(inbox->offer(token));
    test::waitFor(inbox->join());
    // Covers a single request, so the retry below reaches the server without the switch being
    // turned off again.
    env.client.offline = 1;
    test::waitFor(inbox->chooseHome(QStringLiteral("w1")));
    ASSERT_EQ(inbox->phase(), ChatInvitePhase::failed);
    // Read now because the coded failure that follows clears it.
    const QString kept = inbox->commandId().value();

    env.server.failNext(kAccept, 503, QStringLiteral("service_unavailable"));
    test::waitFor(inbox->retry());
    // Read from the client's own record, which includes ids of requests that never reached the
    // server. The 503 carries a code, so this retry still repeats the old id and only the next one
    // takes a new id.
    EXPECT_EQ(env.client.commandIds().last(), kept);
    EXPECT_EQ(lenientString(lastAcceptBody(), "homeWorkspaceId"), "w1"); // the last choice
    EXPECT_EQ(inbox->error(), "Сервис временно недоступен");
    EXPECT_FALSE(inbox->commandId());

    test::waitFor(inbox->retry());
    EXPECT_NE(env.client.commandIds().last(), kept);
    EXPECT_EQ(inbox->phase(), ChatInvitePhase::idle);
    EXPECT_EQ(adopted.at(0).homeWorkspaceId, "w1");
}

TEST_F(ChatInviteInboxTest, TheAcceptedChatIsOfferedFor30Seconds)
{
    test::waitFor(inbox->offer(token));
    test::waitFor(inbox->join());
    EXPECT_EQ(acceptedChanges, 1);
    // Opening some other chat must leave the offer of "g1" in place.
    inbox->chatOpened(QStringLiteral("g2"));
    // 29 s and then 1 s test both sides of the limit: the chat is still offered at 29 and gone at
    // exactly 30. The counter reads 2 after that, one change for setting the chat and one for
    // clearing it.
    env.clock.advance(std::chrono::seconds(29));
    EXPECT_EQ(inbox->acceptedChatId(), "g1");
    env.clock.advance(std::chrono::seconds(1));
    EXPECT_FALSE(inbox->acceptedChatId());
    EXPECT_EQ(acceptedChanges, 2);

    // Opened in time: cleared at once, and the timer goes with it.
    const QString second = env.state.newToken();
    env.state.chatInvites.insert(second, Json{{"accepted", true}, {"chatId", "g1"},
                                              {"homeWorkspaceId", "w1"}, {"alreadyMember", true}});
    test::waitFor(inbox->offer(second));
    test::waitFor(inbox->join());
    EXPECT_TRUE(inbox->alreadyMember());
    inbox->chatOpened(QStringLiteral("g1"));
    EXPECT_FALSE(inbox->acceptedChatId());
    // A timer left running could clear a chat accepted later before its own 30 s were over.
    EXPECT_EQ(env.clock.pendingTimers(), 0);
}

TEST_F(ChatInviteInboxTest, AFailedAdoptionStillOffersTheChat)
{
    adoptionFails = true;
    test::waitFor(inbox->offer(token));
    test::waitFor(inbox->join());
    EXPECT_EQ(adopted.size(), 1);
    EXPECT_EQ(inbox->acceptedChatId(), "g1");
    EXPECT_EQ(inbox->phase(), ChatInvitePhase::idle);
}

TEST_F(ChatInviteInboxTest, DismissWhileAcceptingDropsTheLateAnswer)
{
    inbox->dismiss();
    EXPECT_EQ(changes, 0); // idle without a token: nobody is told

    test::waitFor(inbox->offer(token));
    env.server.hold(kAccept);
    Pending<> joining(inbox->join());
    // Makes sure the accept is already at the server. Dismissing any earlier would test a request
    // that had not been sent, not a late answer.
    ASSERT_TRUE(env.server.waitForHeld(1));
    test::waitFor(inbox->offer(token)); // the same link while it is being accepted: ignored
    EXPECT_EQ(inbox->phase(), ChatInvitePhase::accepting);
    inbox->dismiss();
    EXPECT_EQ(inbox->phase(), ChatInvitePhase::idle);
    EXPECT_FALSE(inbox->isVisible());
    // Taken after dismiss has sent its own notification, so any further change can only come from
    // the late answer.
    const int notified = changes;
    env.server.release();
    ASSERT_TRUE(joining.waitDone());
    EXPECT_EQ(changes, notified);
    EXPECT_TRUE(adopted.isEmpty());
    EXPECT_FALSE(inbox->acceptedChatId());
    EXPECT_EQ(inbox->phase(), ChatInvitePhase::idle);
}

TEST_F(ChatInviteInboxTest, ANewLinkWhileAcceptingWins)
{
    const QString second = env.state.newToken();
    env.state.chatInvites.insert(second, kAccepted);
    test::waitFor(inbox->offer(token));
    env.server.hold(kAccept);
    Pending<> joining(inbox->join());
    ASSERT_TRUE(env.server.waitForHeld(1));
    // A different token replaces the offer at once, even in the middle of an accept. The held
    // answer belongs to the first token and must not finish the second offer, although both would
    // name the same chat.
    test::waitFor(inbox->offer(second));
    EXPECT_EQ(inbox->phase(), ChatInvitePhase::ready);
    env.server.release();
    ASSERT_TRUE(joining.waitDone());
    EXPECT_TRUE(adopted.isEmpty());
    EXPECT_EQ(inbox->phase(), ChatInvitePhase::ready);
    EXPECT_TRUE(inbox->hasToken());
}

TEST_F(ChatInviteInboxTest, ADisposedInboxIsSilent)
{
    test::waitFor(inbox->offer(token));
    test::waitFor(inbox->join());
    inbox->dispose();
    EXPECT_FALSE(inbox->hasToken());
    const int notified = changes;
    const int acceptedNotified = acceptedChanges;
    test::waitFor(inbox->offer(token));
    test::waitFor(inbox->join());
    inbox->dismiss();
    // The acceptance before dispose had started its 30 s timer. Going past that limit shows that
    // dispose stopped it, since acceptedChanges stays the same.
    env.clock.advance(std::chrono::seconds(30));
    EXPECT_EQ(changes, notified);
    EXPECT_EQ(acceptedChanges, acceptedNotified);
    EXPECT_EQ(accepts(), 1);
}

TEST_F(ChatInviteInboxTest, TheScopeChangesOnlyForAnotherInbox)
{
    EXPECT_EQ(ChatInviteScope::maybeOf(nullptr), nullptr);
    ChatInviteScope scope;
    EXPECT_EQ(ChatInviteScope::maybeOf(&scope), nullptr);
    int scopeChanges = 0;
    QObject::connect(&scope, &ChatInviteScope::changed, [&] { ++scopeChanges; });

    scope.replace(inbox.get());
    EXPECT_EQ(ChatInviteScope::maybeOf(&scope), inbox.get());
    EXPECT_EQ(scopeChanges, 1);
    scope.replace(inbox.get());
    test::waitFor(inbox->offer(token)); // the inbox's own changes are not the scope's
    EXPECT_EQ(scopeChanges, 1);

    // The new inbox exists before the old one is deleted, so their addresses differ and the scope
    // cannot mistake one for the other.
    makeInbox();
    scope.replace(inbox.get());
    EXPECT_EQ(scopeChanges, 2);
    EXPECT_EQ(ChatInviteScope::maybeOf(&scope), inbox.get());
}
