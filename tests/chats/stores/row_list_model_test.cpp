// RowListModel against many list changes: after every sync the rows equal the new list, the
// model tester finds nothing wrong, and nothing is ever reset.

#include "core/util/row_list_model.h"
#include "stores_fixture.h"

#include <random>

using namespace quillora;
using namespace quillora::test;

namespace {

struct Item {
    QString key;
    int value = 0;
};

class ItemModel : public RowListModel<Item> {
public:
    enum Role { KeyRole = Qt::UserRole + 1, ValueRole };
    QHash<int, QByteArray> roleNames() const override
    {
        return {{KeyRole, "key"}, {ValueRole, "value"}};
    }
    void byKey(std::vector<Item> next)
    {
        // The key function alone decides which old and new rows count as the same one, so a
        // changed value under an unchanged key is an update of that row, not a removal and an
        // insertion.
        syncByKey(std::move(next), [](const Item &item) { return item.key; });
    }
    void byIndex(std::vector<Item> next) { syncByIndex(std::move(next)); }

protected:
    QVariant valueOf(const Item &item, int role) const override
    {
        return role == KeyRole ? QVariant(item.key) : role == ValueRole ? QVariant(item.value) : QVariant();
    }
};

QStringList shown(const ItemModel &model)
{
    QStringList values;
    for (const Item &item : model.rows())
        values << item.key + ':' + QString::number(item.value);
    return values;
}

// Builds the rows a sync should leave. With `unique` set, the first item of a repeated key wins
// and later ones are dropped: k1:0, k2:1, k1:2 becomes k1:0, k2:1. Without it, duplicates stay, as
// rows are then matched by position.
QStringList expected(const std::vector<Item> &items, bool unique)
{
    QStringList values;
    QSet<QString> seen;
    for (const Item &item : items) {
        if (unique && seen.contains(item.key))
            continue;
        seen.insert(item.key);
        values << item.key + ':' + QString::number(item.value);
    }
    return values;
}

} // namespace

TEST(RowListModel, FollowsRandomChangesWithoutResets)
{
    // A fixed seed repeats the same sequence on each run with the same standard library, so a
    // reported round can be reached again.
    std::mt19937 random(20260101);
    for (const bool keyed : {true, false}) {
        SCOPED_TRACE(keyed ? "by key" : "by index");
        ItemModel model;
        ModelWatch watch(&model);
        for (int round = 0; round < 300; ++round) {
            std::vector<Item> next;
            // Up to 12 rows drawn from 16 keys make duplicates and overlap with the previous round
            // common, and a size of 0 covers emptying the list.
            const int size = std::uniform_int_distribution<int>(0, 12)(random);
            for (int i = 0; i < size; ++i) {
                next.push_back({QStringLiteral("k%1").arg(std::uniform_int_distribution<int>(0, 15)(random)),
                                std::uniform_int_distribution<int>(0, 2)(random)});
            }
            const QStringList want = expected(next, keyed);
            if (keyed)
                model.byKey(next);
            else
                model.byIndex(next);
            // Stops at the first mismatch, because each round syncs from the rows the previous one
            // left.
            ASSERT_EQ(shown(model), want) << "round " << round;
        }
        EXPECT_EQ(watch.resets, 0);
    }
}

TEST(RowListModel, NamesOnlyTheRolesThatChanged)
{
    ItemModel model;
    ModelWatch watch(&model);
    model.byKey({{"a", 1}, {"b", 1}});
    // Drops the two insertions of the initial fill, so the counts below cover only the later
    // syncs.
    watch.clear();
    model.byKey({{"a", 1}, {"b", 2}});
    EXPECT_EQ(watch.changed, 1);
    EXPECT_EQ(watch.changedRoles.at(0), QList<int>{ItemModel::ValueRole});
    // Swapping two rows with unchanged values has to arrive as a single move, not as a removal
    // plus an insertion.
    model.byKey({{"b", 2}, {"a", 1}});
    EXPECT_EQ(watch.moved, 1);
    EXPECT_EQ(watch.inserted + watch.removed, 0);
}
