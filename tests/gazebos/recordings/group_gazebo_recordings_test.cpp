// The recordings tab of a group's information: finding the group's gazebo in the store,
// loading its sessions once per gazebo id, and the recording switch with its command ids,
// against the real gazebo store over the fake server.

#include "fake_overlays.h"
#include "features/gazebos/recordings/group_gazebo_recordings_model.h"
#include "features/gazebos/recordings/recording_labels.h"
#include "recording_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

class GroupGazeboRecordingsTest : public RecordingFixture {
protected:
    void SetUp() override
    {
        RecordingFixture::SetUp();
        chatId = state.newId();
        groupGazeboId = state.newId();
        Json group = FakeGazebosState::gazebo(groupGazeboId, QStringLiteral("Команда"), 0);
        group["chatId"] = toStd(chatId);
        state.seed(group);
        state.addRecordingSession(groupGazeboId, "g1", "ended", "ready", h.clock.now());
        state.addRecordingSession(groupGazeboId, "g2", "ended", "expired", h.clock.now());
    }
    std::unique_ptr<GroupGazeboRecordingsModel> tab(bool canManage = true)
    {
        auto model = std::make_unique<GroupGazeboRecordingsModel>(
            *store, chatId, canManage, overlays,
            [this](const QString &gazebo, const GazeboRecordingSessionSummary &session) {
                opened << gazebo + u'/' + session.id;
            },
            [this] { return QStringLiteral("cmd-%1").arg(++issued); });
        return model;
    }
    QString groupSessionsPath() const
    {
        return QStringLiteral("/v1/gazebos/%1/recording-sessions").arg(groupGazeboId);
    }
    QStringList sentCommandIds()
    {
        QStringList out;
        for (const FakeRequest &request :
             server.requestsTo(QStringLiteral("/v1/chats/%1/gazebo").arg(chatId), "PUT"))
            out << toQString(request.jsonBody().value("commandId", std::string()));
        return out;
    }

    FakeOverlays overlays;
    QString chatId;
    QString groupGazeboId;
    int issued = 0;
    QStringList opened;
};

TEST_F(GroupGazeboRecordingsTest, OpenedBeforeTheStoreLoadedAsksForTheSessionsOnce)
{
    auto model = tab();
    EXPECT_EQ(model->state(), QStringLiteral("loading"));
    settle();
    EXPECT_TRUE(store->isLoaded());
    EXPECT_EQ(model->state(), QStringLiteral("ready"));
    EXPECT_EQ(requests(groupSessionsPath()), 1);
    EXPECT_EQ(model->pager()->rows()->rowCount(), 2);
    // A store notification that keeps the gazebo id does not reload.
    const Json same = *state.find(groupGazeboId);
    deliver(state.upsert(same));
    settle();
    load();
    EXPECT_EQ(requests(groupSessionsPath()), 1);
    // A row opens the history on its session.
    model->open(1);
    EXPECT_EQ(opened, QStringList{groupGazeboId + QStringLiteral("/g2")});
}

TEST_F(GroupGazeboRecordingsTest, AGroupWithoutAGazeboSaysSo)
{
    chatId = state.newId();
    auto model = tab();
    settle();
    EXPECT_EQ(model->state(), QStringLiteral("noGazebo"));
    EXPECT_FALSE(model->switchEnabled());
    EXPECT_EQ(requests(QStringLiteral("/v1/gazebos/:g/recording-sessions")), 0);
}

TEST_F(GroupGazeboRecordingsTest, TheSwitchSendsCommandIdsByValue)
{
    load();
    auto model = tab();
    settle();
    EXPECT_FALSE(model->recordingEnabled());
    EXPECT_TRUE(model->switchEnabled());
    // On, refused: a failure toast, the switch keeps the server's value.
    server.failNext(QStringLiteral("/v1/chats/%1/gazebo").arg(chatId), 409,
                    QStringLiteral("gazebo_conflict"));
    model->setRecording(true);
    EXPECT_TRUE(model->saving());
    EXPECT_FALSE(model->switchEnabled());
    settle();
    EXPECT_FALSE(model->saving());
    EXPECT_FALSE(model->recordingEnabled());
    ASSERT_TRUE(overlays.lastToast());
    EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Failure);
    // On again: the same id, and the store's upsert turns the switch on.
    model->setRecording(true);
    settle();
    EXPECT_TRUE(model->recordingEnabled());
    // Off: a new id.
    model->setRecording(false);
    settle();
    EXPECT_FALSE(model->recordingEnabled());
    EXPECT_EQ(sentCommandIds(), (QStringList{"cmd-1", "cmd-1", "cmd-2"}));
    const auto last = server.requestsTo(QStringLiteral("/v1/chats/%1/gazebo").arg(chatId), "PUT").last();
    EXPECT_EQ(last.jsonBody().value("recordingEnabled", true), false);
}

TEST_F(GroupGazeboRecordingsTest, WithoutTheCapabilityTheSwitchIsDisabledButRowsOpen)
{
    load();
    auto model = tab(false);
    settle();
    EXPECT_FALSE(model->switchEnabled());
    model->setRecording(true);
    settle();
    EXPECT_TRUE(sentCommandIds().isEmpty());
    model->open(0);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(GroupGazeboRecordingsTest, ListFailuresAndAGazeboThatChanges)
{
    load();
    server.failNext(groupSessionsPath(), 500, QStringLiteral("internal"));
    auto model = tab();
    settle();
    EXPECT_EQ(model->listState(), QStringLiteral("failed"));
    EXPECT_FALSE(model->listErrorText().isEmpty());
    EXPECT_EQ(recordingListErrorText(std::make_exception_ptr(std::runtime_error("x"))),
              recording_texts::kGroupListFailed);
    model->reload();
    settle();
    EXPECT_EQ(model->listState(), QStringLiteral("list"));
    // The group gets another gazebo while a page of the former one is on its way: the page is
    // dropped and the new gazebo's sessions load at once.
    server.hold(groupSessionsPath());
    model->reload();
    ASSERT_TRUE(server.waitForHeld(1, groupSessionsPath()));
    const QString other = state.newId();
    Json group = FakeGazebosState::gazebo(other, QStringLiteral("Команда 2"), 0);
    group["chatId"] = toStd(chatId);
    state.addRecordingSession(other, "n1", "ended", "ready", h.clock.now());
    const Json removed = state.remove(groupGazeboId);
    const Json added = state.upsert(group);
    server.stopHolding(groupSessionsPath());
    deliver(removed);
    deliver(added);
    server.release(groupSessionsPath());
    settle();
    EXPECT_EQ(model->currentGazeboId(), other);
    ASSERT_EQ(model->pager()->rows()->rowCount(), 1);
    EXPECT_EQ(model->pager()->rows()->sessions().first().id, QStringLiteral("n1"));
}

} // namespace
