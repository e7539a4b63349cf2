// The command identifier of a repeatable gazebo command: kept while the key repeats, replaced
// by a different key, never cleared otherwise.

#include "features/gazebos/presentation/gazebo_mutation.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace quillora;

namespace {

TEST(GazeboMutation, SameKeySameIdADifferentKeyANewOne)
{
    int issued = 0;
    GazeboMutation mutation([&] { return QStringLiteral("id-%1").arg(++issued); });
    EXPECT_EQ(mutation.key(), std::nullopt);
    EXPECT_EQ(mutation.commandId(), std::nullopt);

    const struct {
        const char *key;
        const char *id;
    } steps[] = {
        {"status:active", "id-1"},
        {"status:active", "id-1"},   // a retry after a failure
        {"status:disabled", "id-2"}, // the command succeeded: the status moved
        {"status:active", "id-3"},   // back to an earlier key: a new identifier all the same
        {"", "id-4"},                // an empty key is a key
        {"", "id-4"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.key);
        EXPECT_EQ(mutation.prepare(QString::fromUtf8(step.key)), QLatin1String(step.id));
        EXPECT_EQ(mutation.key(), QString::fromUtf8(step.key));
        EXPECT_EQ(mutation.commandId(), QLatin1String(step.id));
    }
    EXPECT_EQ(issued, 4);
}

TEST(GazeboMutation, DefaultIdentifiersAreRandomVersionFourUuids)
{
    GazeboMutation first;
    GazeboMutation second;
    const QString a = first.prepare(QStringLiteral("delete:g1"));
    const QString b = second.prepare(QStringLiteral("delete:g1"));
    const QRegularExpression canonical(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    EXPECT_TRUE(canonical.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(canonical.match(b).hasMatch()) << b.toStdString();
    EXPECT_NE(a, b);
    EXPECT_EQ(first.prepare(QStringLiteral("delete:g1")), a);
}

} // namespace
