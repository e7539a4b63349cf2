// The list model over the store's gazebos: rows follow the store with inserts, moves,
// removals and role-precise updates, checked by QAbstractItemModelTester.

#include "features/gazebos/presentation/gazebo_list_model.h"
#include "gazebos/data/gazebo_store_fixture.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Puts the model and Qt's model tester over the fixture's store. Each test loads the store first
// and then calls `makeModel`, so the model starts from rows that are already there and later
// events reach it as changes.
class GazeboListModelTest : public GazeboStoreFixture {
protected:
    // Reads the titles through `data`, as a view would, so a wrong index mapping shows up as well
    // as a wrong order.
    QStringList rows() const
    {
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->data(model->index(row), GazeboListModel::TitleRole).toString();
        return out;
    }
    void makeModel()
    {
        model = std::make_unique<GazeboListModel>(*store);
        // Fatal mode aborts the run at the first broken model rule, such as a row count that does
        // not match the announced insert.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    std::unique_ptr<GazeboListModel> model;
    // Declared after `model`, so it is destroyed first and does not outlive the model it watches.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(GazeboListModelTest, RowsFollowTheStoreIncrementally)
{
    const Json a = upsert("Альфа", 1);
    upsert("Бета", 2);
    upsert("Гамма", 3);
    load();
    makeModel();
    EXPECT_EQ(rows(), (QStringList{"Альфа", "Бета", "Гамма"}));
    const QString alphaId = toQString(a["data"]["gazebo"]["id"].get<std::string>());

    // The spies are created after the model is filled, so they count only the changes made below.
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(model.get(), &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy count(model.get(), &GazeboListModel::countChanged);

    deliver(upsert("Дельта", 0));
    EXPECT_EQ(rows(), (QStringList{"Дельта", "Альфа", "Бета", "Гамма"}));
    EXPECT_EQ(inserted.size(), 1);
    // The arguments of `rowsInserted` are parent, first and last; position 0 puts the new row
    // before "Альфа".
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);

    // Alpha moves to the end under a new title: one move, one update of its gazebo roles.
    deliver(upsert("Альфа II", 9, alphaId));
    EXPECT_EQ(rows(), (QStringList{"Дельта", "Бета", "Гамма", "Альфа II"}));
    EXPECT_EQ(moved.size(), 1);
    ASSERT_EQ(changed.size(), 1);
    const auto roles = changed.at(0).at(2).value<QList<int>>();
    EXPECT_TRUE(roles.contains(GazeboListModel::TitleRole));
    EXPECT_FALSE(roles.contains(GazeboListModel::ParticipantsRole));

    // Presence changes only the participant roles of that row.
    changed.clear();
    store->markLocalParticipantJoined(alphaId, "u1", QStringLiteral("Я"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 3);
    // The comparison is exact: a further role in the list, or another order, fails here.
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(),
              (QList<int>{GazeboListModel::ParticipantCountRole, GazeboListModel::ParticipantsRole}));
    const QVariantList participants =
        model->data(model->index(3), GazeboListModel::ParticipantsRole).toList();
    ASSERT_EQ(participants.size(), 1);
    EXPECT_EQ(participants.at(0).toMap().value("displayName").toString(), "Я");
    EXPECT_EQ(model->data(model->index(3), GazeboListModel::ParticipantCountRole).toInt(), 1);

    deliver(state.remove(alphaId));
    EXPECT_EQ(rows(), (QStringList{"Дельта", "Бета", "Гамма"}));
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(model->indexOf(alphaId), -1);

    store->clear();
    EXPECT_EQ(model->rowCount(), 0);
    // Even emptying the store goes through row removals; a reset would make a view drop its
    // selection and scroll position.
    EXPECT_EQ(reset.size(), 0);
    // The insert, the removal and the clear each announce the count once. The move and the role
    // updates leave it alone.
    EXPECT_EQ(count.size(), 3);
}

TEST_F(GazeboListModelTest, RolesCarryWhatTheScreensShow)
{
    Json json = FakeGazebosState::gazebo(state.newId(), "Запись", 1);
    json["description"] = "Еженедельно";
    json["status"] = "disabled";
    json["recordingEnabled"] = true;
    json["chatId"] = "6f1c2d3e-4b5a-4c6d-9e8f-7a6b5c4d3e2f";
    // `IsRecordingRole` is expected to be true for this active session although its availability
    // is still pending.
    json["activeRecordingSession"] = parseJson(
        R"({"id":"r","status":"active","availability":"pending","startedAt":"2026-01-01T00:00:00Z"})");
    state.seed(json);
    load();
    makeModel();
    const QModelIndex row = model->index(0);
    EXPECT_EQ(model->data(row, Qt::DisplayRole).toString(), "Запись");
    EXPECT_EQ(model->data(row, GazeboListModel::DescriptionRole).toString(), "Еженедельно");
    EXPECT_EQ(model->data(row, GazeboListModel::StatusRole).toString(), "disabled");
    EXPECT_FALSE(model->data(row, GazeboListModel::IsActiveRole).toBool());
    EXPECT_TRUE(model->data(row, GazeboListModel::RecordingEnabledRole).toBool());
    EXPECT_TRUE(model->data(row, GazeboListModel::IsRecordingRole).toBool());
    EXPECT_EQ(model->data(row, GazeboListModel::AccessTypeRole).toString(), "public");
    EXPECT_EQ(model->data(row, GazeboListModel::ChatIdRole).toString(),
              "6f1c2d3e-4b5a-4c6d-9e8f-7a6b5c4d3e2f");
    // Neither this limit nor the access type above is set in the test; both come from the fake
    // state's default gazebo.
    EXPECT_EQ(model->data(row, GazeboListModel::MaxParticipantsRole).toLongLong(), 10);
    EXPECT_EQ(model->roleNames().value(GazeboListModel::IdRole), "gazeboId");
}

TEST_F(GazeboListModelTest, AnyMixOfChangesEndsInTheStoreOrder)
{
    load();
    makeModel();
    // A fixed seed gives the same sequence in each run, so the step number in a failure can be
    // reproduced.
    QRandomGenerator random(20260101);
    QStringList live;
    int moves = 0;
    QObject::connect(model.get(), &QAbstractItemModel::rowsMoved, [&] { ++moves; });
    for (int step = 0; step < 120; ++step) {
        const int action = int(random.bounded(3));
        // With fewer than three live rows the step always inserts, so the random picks below never
        // draw from an empty list.
        if (action == 0 || live.size() < 3) {
            // At most 20 positions over 120 steps make equal positions likely, so the order of
            // ties is tested too.
            const Json event = upsert(QStringLiteral("G%1").arg(step), random.bounded(20));
            live << toQString(event["data"]["gazebo"]["id"].get<std::string>());
            deliver(event);
        } else if (action == 1) {
            const QString id = live.at(int(random.bounded(live.size())));
            deliver(upsert(QStringLiteral("M%1").arg(step), random.bounded(20), id));
        } else {
            // `takeAt` drops the id from `live` as well, so later steps do not update or remove a
            // gazebo that is gone.
            deliver(state.remove(live.takeAt(int(random.bounded(live.size())))));
        }
        ASSERT_EQ(rows(), titles()) << "step " << step;
    }
    // Guards the test itself: without a single move the run would say nothing about the move path.
    EXPECT_GT(moves, 0);
}

} // namespace
