/*
 * Checks how a list model turns complete participant lists into small model changes, and which
 * texts and flags it derives for a row. Callers hand the whole list to sync(), which announces the
 * difference from the rows already held; views then read the result through data() and roles.
 * Signal spies count the announcements, while a model tester watches that the changes obey Qt's
 * item model contract.
 */
#include "features/gazebos/presentation/call/gazebo_call_participants_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quillora {
namespace {

// The parameter order differs from the field order: local comes last here but before muted in the
// struct. person("me", "Вы", false, false, true, true) is thus silent, unmuted, connected and
// local.
GazeboCallParticipant person(const char *id, const char *name, bool speaking = false,
                             bool muted = false, bool connected = true, bool local = false)
{
    return GazeboCallParticipant{QString::fromUtf8(id), QString::fromUtf8(name), speaking, local,
                                 muted, connected};
}

QStringList identities(const GazeboCallParticipantsModel &model)
{
    QStringList ids;
    for (const GazeboCallParticipant &row : model.rows())
        ids.append(row.identity);
    return ids;
}

TEST(GazeboCallParticipantsModel, OneChangedRowIsOneDataChangedNeverAReset)
{
    GazeboCallParticipantsModel model;
    // In Fatal mode a breach of the model contract, such as rows changing without the matching
    // begin and end calls, aborts the run at once.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.sync({person("me", "Вы", false, false, true, true), person("a", "Анна"),
                person("b", "Борис")});
    // The spies start after the first sync, so its insertions aren't counted below.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);

    // Only the speaking flag of "a" differs from the list before, hence a single change at row 1.
    model.sync({person("me", "Вы", false, false, true, true), person("a", "Анна", true),
                person("b", "Борис")});
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.first().at(0).value<QModelIndex>().row(), 1);
    model.sync({person("me", "Вы", false, false, true, true), person("a", "Анна", true, true),
                person("b", "Борис")});
    EXPECT_EQ(changes.size(), 2);
    model.sync({person("me", "Вы", false, false, true, true), person("a", "Анна", true, true),
                person("b", "Борис")});
    EXPECT_EQ(changes.size(), 2) << "nothing changed, nothing announced";

    // Arrivals, departures and a new order, without a reset.
    model.sync({person("me", "Вы", false, false, true, true), person("c", "Вера"),
                person("b", "Борис")});
    EXPECT_EQ(identities(model), (QStringList{"me", "c", "b"}));
    // One list both drops "c" and puts "b" before "me", so removal and reordering have to work
    // within one sync.
    model.sync({person("b", "Борис"), person("me", "Вы", false, false, true, true)});
    EXPECT_EQ(identities(model), (QStringList{"b", "me"}));
    // The one insertion is "c". Reordering by removing a row and inserting it again would raise
    // the count.
    EXPECT_EQ(inserts.size(), 1);
    EXPECT_EQ(resets.size(), 0);
}

TEST(GazeboCallParticipantsModel, RowTexts)
{
    GazeboCallParticipantsModel model;
    model.sync({person("me", "Ольга", false, false, true, true),
                person("a", "Анна-Мария", true, true), person("b", "Борис", true),
                person("p", "Пётр", false, false, false)});
    const auto value = [&model](int row, int role) { return model.data(model.index(row), role); };
    using M = GazeboCallParticipantsModel;
    // The local flag adds the suffix to the name.
    EXPECT_EQ(value(0, M::TitleRole), QStringLiteral("Ольга (вы)"));
    EXPECT_EQ(value(1, M::InitialsRole), QStringLiteral("АМ"));
    // Speaking but muted: no green border, the crossed-out microphone in the list.
    EXPECT_EQ(value(1, M::SpeakingLitRole), false);
    EXPECT_EQ(value(1, M::ListStateRole), QStringLiteral("muted"));
    EXPECT_EQ(value(1, M::ListLabelRole), QStringLiteral("Микрофон выключен"));
    // The spoken name still says that the person talks, although the mute hides it in the border
    // and the list state.
    EXPECT_EQ(value(1, M::AccessibleNameRole), QStringLiteral("Анна-Мария говорит"));
    // Speaking and unmuted: now the border lights up and the list label tells of speech, while the
    // microphone has a label of its own.
    EXPECT_EQ(value(2, M::SpeakingLitRole), true);
    EXPECT_EQ(value(2, M::ListLabelRole), QStringLiteral("Говорит"));
    EXPECT_EQ(value(2, M::MicrophoneLabelRole), QStringLiteral("Микрофон включён"));
    // A presence row: no microphone state at all.
    EXPECT_EQ(value(3, M::InMediaRoomRole), false);
    EXPECT_EQ(value(3, M::ListStateRole), QString());
    EXPECT_EQ(value(3, M::FirstInitialRole), QStringLiteral("П"));
}

} // namespace
} // namespace quillora
