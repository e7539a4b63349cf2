// The thread's header controls: the bell and menu entries as tables, and the follow button's
// busy guard.

#include "event_loop.h"

#include "core/async/completer.h"
#include "features/conversation/presentation/threads/thread_follow_model.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// "key label [checked] [off] [danger]", "—" for a divider, "> key" then the submenu's rows.
QStringList describe(const QList<ThreadMenuEntry> &entries)
{
    QStringList out;
    for (const ThreadMenuEntry &e : entries) {
        if (e.kind == ThreadMenuEntry::Kind::divider) {
            out << QStringLiteral("—");
            // A divider has no key, label or marks to print, so the rest of the loop is skipped.
            continue;
        }
        QString row = (e.kind == ThreadMenuEntry::Kind::submenu ? QStringLiteral("> ") : QString())
                      + e.key + QLatin1Char(' ') + e.label;
        // The marks are added in a fixed order, so a row that is both checked and disabled must be
        // expected as "[checked] [off]".
        if (e.checked)
            row += QStringLiteral(" [checked]");
        if (!e.enabled)
            row += QStringLiteral(" [off]");
        if (e.danger)
            row += QStringLiteral(" [danger]");
        out << row;
        // Child rows come from the same function, two spaces deeper for each level. An entry
        // without children adds nothing here.
        for (const QString &sub : describe(e.entries))
            out << QStringLiteral("  ") + sub;
    }
    return out;
}

TEST(ThreadFollow, TheBellShowsTheLevelAndItsMenuChecksTheCurrentOne)
{
    struct Case {
        const char *level;
        const char *label;
        QStringList rows;
    };
    // The current level is both checked and disabled, so it cannot be picked again. The unknown
    // level "loud" gets the label "Все", yet no row is checked or disabled, not even the one for
    // all messages.
    const Case cases[] = {
        {"mentions", "Упоминания",
         {"thread-bell-all Все сообщения", "thread-bell-mentions Только упоминания [checked] [off]",
          "thread-bell-none Ничего"}},
        {"none", "Ничего",
         {"thread-bell-all Все сообщения", "thread-bell-mentions Только упоминания",
          "thread-bell-none Ничего [checked] [off]"}},
        {"loud", "Все",
         {"thread-bell-all Все сообщения", "thread-bell-mentions Только упоминания",
          "thread-bell-none Ничего"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(threadBellLabel(QString::fromLatin1(c.level)), QString::fromUtf8(c.label));
        EXPECT_EQ(describe(threadBellEntries(QString::fromLatin1(c.level))), c.rows);
    }
}

TEST(ThreadFollow, TheMenuOffersRenameAndLeaveOnlyWhenTheyApply)
{
    struct Case {
        const char *name;
        bool joined;
        bool canRename;
        QStringList rows;
    };
    // Both cases pass "mentions", so they share these rows. Unlike in the bell's menu, the checked
    // level here stays enabled.
    const QStringList notify{"> thread-menu-notify Уведомления",
                             "  thread-menu-notify-all Все сообщения",
                             "  thread-menu-notify-mentions Только упоминания [checked]",
                             "  thread-menu-notify-none Ничего"};
    // Being joined decides between the leave row, marked as dangerous, and the join row. The right
    // to rename adds one row before the first divider.
    const Case cases[] = {
        {"following, may rename", true, true,
         QStringList{"thread-menu-open-parent Перейти в группу", "thread-menu-rename Переименовать",
                     "—"}
             + notify + QStringList{"—", "thread-menu-leave Покинуть ветку [danger]"}},
        {"not following, no rename", false, false,
         QStringList{"thread-menu-open-parent Перейти в группу", "—"} + notify
             + QStringList{"—", "thread-menu-join Подписаться на ветку"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(threadMenuEntries(c.joined, c.canRename, QStringLiteral("mentions"))),
                  c.rows);
    }
}

TEST(ThreadFollow, ASecondTapWhileTheFirstRunsDoesNothing)
{
    QStringList runs;
    Completer<> gate;
    // The first run stays suspended on this future until the gate completes; the later run awaits
    // it already completed and goes straight on. The lambda captures it and `runs` by reference,
    // so both are declared before the model and outlive it.
    auto waitGate = gate.future();
    ThreadFollowModel model([&](QString choice) -> QCoro::Task<> {
        runs << choice;
        co_await waitGate;
    });
    model.choose(QStringLiteral("join"));
    // Busy must be set before choose() returns, with no turn of the event loop, or a quick second
    // tap would start another run.
    EXPECT_TRUE(model.busy());
    model.choose(QStringLiteral("join"));
    EXPECT_EQ(runs, QStringList{"join"});
    gate.complete();
    ASSERT_TRUE(runUntil([&] { return !model.busy(); }));
    model.choose(QStringLiteral("notifyNone"));
    ASSERT_TRUE(runUntil([&] { return !model.busy(); }));
    // The second "join" was dropped, not queued: it does not appear even after the first run has
    // ended.
    EXPECT_EQ(runs, (QStringList{"join", "notifyNone"}));
}

TEST(ThreadFollow, AFailingChoiceClearsBusy)
{
    ThreadFollowModel model([](QString) -> QCoro::Task<> {
        throw std::runtime_error("refused");
        // This line is never reached, but it makes the lambda a coroutine. The exception is then
        // kept in the task and thrown to whoever awaits it, instead of leaving the call directly.
        co_return;
    });
    // chooseNow() can be awaited, so the failure reaches the caller, and busy must be cleared on
    // that path too.
    EXPECT_THROW(test::waitFor(model.chooseNow(QStringLiteral("join"))), std::runtime_error);
    EXPECT_FALSE(model.busy());
}

} // namespace
} // namespace quillora::test
