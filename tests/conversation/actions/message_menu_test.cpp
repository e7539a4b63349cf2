// The message menu's rules without a screen: the rows a message offers and their order, labels
// and glyphs; when a bubble has a menu at all; the reaction strip's rule in both forms; the
// touch card's order; the touch layout; and the strip's first scroll.

#include "fake_overlays.h"
#include "features/conversation/presentation/actions/message_menu.h"
#include "features/conversation/presentation/actions/message_menu_layout.h"
#include "event_loop.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// A callable that does nothing but is not empty. A default-constructed std::function tests false,
// so filling a callback with this is enough to make its row appear, with no effect to observe.
std::function<void()> noop()
{
    return [] {};
}

// Fills all nine row callbacks, so a case can start from the fullest menu. The two flags do not
// add or remove rows: pinned swaps the pin row's label and glyph, while threaded swaps the thread
// row's label and leaves its glyph alone.
MessageMenuCallbacks everything(bool pinned, bool threaded)
{
    MessageMenuCallbacks c;
    c.onCopy = c.onDelete = c.onForward = c.onPin = c.onReply = c.onSelect = noop();
    c.onEdit = c.onShowReceipts = c.onThread = noop();
    c.pinned = pinned;
    c.threaded = threaded;
    return c;
}

// The expected face of one row. Labels are kept as UTF-8 bytes and go through QString::fromUtf8
// before they are compared, because they are Cyrillic.
struct Row {
    int icon;
    const char *label;
    bool danger;
};

TEST(MessageMenuActions, RowsComeInTheirOrderWithTheirLabelsAndGlyphs)
{
    struct Case {
        const char *name;
        MessageMenuCallbacks callbacks;
        std::vector<Row> rows;
    };
    // The callbacks are set as delete, reply, copy, yet the case expects reply, copy, delete: the
    // order belongs to messageMenuActions and not to the caller.
    MessageMenuCallbacks someOnly;
    someOnly.onDelete = someOnly.onReply = someOnly.onCopy = noop();
    const std::vector<Case> cases = {
        {"every row", everything(false, false),
         {{0xE22A, "Ответить", false}, {0xE40D, "Обсудить в ветке", false},
          {0xE09E, "Скопировать", false}, {0xE259, "Закрепить", false},
          {0xE229, "Переслать", false}, {0xE3FB, "Выбрать", false}, {0xE1F9, "Изменить", false},
          {0xE38E, "Кто прочитал", false}, {0xE18E, "Удалить", true}}},
        {"pinned and threaded", everything(true, true),
         {{0xE22A, "Ответить", false}, {0xE40D, "Открыть ветку", false},
          {0xE09E, "Скопировать", false}, {0xE2B6, "Открепить", false},
          {0xE229, "Переслать", false}, {0xE3FB, "Выбрать", false}, {0xE1F9, "Изменить", false},
          {0xE38E, "Кто прочитал", false}, {0xE18E, "Удалить", true}}},
        {"only what is given", someOnly,
         {{0xE22A, "Ответить", false}, {0xE09E, "Скопировать", false},
          {0xE18E, "Удалить", true}}},
        {"nothing", MessageMenuCallbacks{}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<MessageMenuAction> rows = messageMenuActions(c.callbacks);
        // Has to be an ASSERT, since the loop below indexes the expected rows by the actual count
        // and a longer result would read past their end. A mismatch ends the whole test, so later
        // cases do not run.
        ASSERT_EQ(rows.size(), qsizetype(c.rows.size()));
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].icon, c.rows[size_t(i)].icon) << i;
            EXPECT_EQ(rows[i].label, QString::fromUtf8(c.rows[size_t(i)].label));
            EXPECT_EQ(rows[i].danger, c.rows[size_t(i)].danger);
            // A row must carry its callback along with its label; one with an empty onTap would
            // look right on screen and fail when tapped.
            EXPECT_TRUE(bool(rows[i].onTap));
        }
    }
}

// Being actionable is required first. After that a reply, an edit outside editing mode, or the
// ability to react is each enough by itself, while the thread callback alone is not.
TEST(MessageMenuActions, ABubbleHasAMenuOnlyWhenActionableWithMoreThanTheThread)
{
    MessageMenuCallbacks threadOnly;
    threadOnly.onThread = noop();
    MessageMenuCallbacks editOnly;
    editOnly.onEdit = noop();
    MessageMenuCallbacks replyOnly;
    replyOnly.onReply = noop();
    struct Case {
        const char *name;
        bool actionable;
        MessageMenuCallbacks callbacks;
        bool editing;
        bool canReact;
        bool menu;
    };
    // The two edit cases differ only in the editing flag, which pins down that an edit stops
    // counting while one is under way. The reaction case passes no callbacks at all, so a menu may
    // exist with no rows, just the strip.
    const std::vector<Case> cases = {
        {"every action", true, everything(false, false), false, true, true},
        {"not actionable", false, everything(false, false), false, true, false},
        {"the thread alone", true, threadOnly, false, false, false},
        {"an edit while not editing", true, editOnly, false, false, true},
        {"an edit while editing", true, editOnly, true, false, false},
        {"a reaction alone", true, MessageMenuCallbacks{}, false, true, true},
        {"a reply", true, replyOnly, false, false, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(messageMenuAvailable(c.actionable, c.callbacks, c.editing, c.canReact), c.menu)
            << c.name;
}

// Setting desktopPosition selects the action menu instead of the modal card. The strip and a
// divider go in as leading items, apart from the two ordinary rows, so row indexes are not shifted
// by them.
TEST(MessageMenu, TheDesktopFormLeadsWithTheStripThenReactsAfterClosing)
{
    FakeOverlays overlays;
    QStringList reacted;
    MessageMenuOptions options;
    options.desktopPosition = QPointF(300, 200);
    options.reactionChoices = {QStringLiteral("👍"), QStringLiteral("❤️")};
    options.chosenReaction = QStringLiteral("❤️");
    options.onReact = [&reacted](const QString &emoji) { reacted << emoji; };
    MessageMenuCallbacks c;
    c.onReply = noop();
    c.onDelete = noop();
    // The menu call is waited out before the fake's records are read; the assertions below depend
    // on that order.
    test::waitFor(showMessageMenu(overlays, messageMenuActions(c), options));

    ASSERT_EQ(overlays.actionMenus().size(), 1);
    const FakeOverlays::ActionMenu &menu = overlays.actionMenus()[0];
    EXPECT_EQ(menu.position, QPointF(300, 200));
    ASSERT_EQ(menu.items.size(), 2);
    EXPECT_EQ(menu.items[0].label, QStringLiteral("Ответить"));
    EXPECT_EQ(menu.items[1].label, QStringLiteral("Удалить"));
    EXPECT_TRUE(menu.items[1].destructive);
    ASSERT_EQ(menu.leadingItems.size(), 2);
    const MenuEntry &strip = menu.leadingItems[0];
    EXPECT_EQ(strip.key, QStringLiteral("message-menu-desktop-reactions"));
    // The strip entry is disabled as a menu row, so it cannot be chosen as a whole; a pick arrives
    // through onPicked instead.
    EXPECT_FALSE(strip.enabled);
    EXPECT_EQ(strip.height, 44);
    EXPECT_EQ(strip.width, 288);
    EXPECT_EQ(strip.properties.value(QStringLiteral("chosen")).toString(), QStringLiteral("❤️"));
    EXPECT_EQ(menu.leadingItems[1].kind, MenuEntry::Kind::Divider);
    EXPECT_EQ(menu.leadingItems[1].height, 16);
    // The kit hands the picked emoji over once the popup has gone; anything not offered is
    // dropped.
    strip.onPicked(QStringLiteral("👍"));
    // This emoji is not among reactionChoices, so onReact must not see it and the list keeps just
    // the first pick.
    strip.onPicked(QStringLiteral("💩"));
    EXPECT_EQ(reacted, QStringList{QStringLiteral("👍")});
}

TEST(MessageMenu, AReactActionWithoutChoicesShowsNoStripAndNeverReacts)
{
    for (const bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "desktop" : "touch");
        FakeOverlays overlays;
        // Scripts the modal to close with an emoji although no choices were offered. This matters
        // in the touch pass, where the result must be ignored; the desktop pass opens an action
        // menu and no modal.
        overlays.scriptModal(QVariant(QVariantMap{{QStringLiteral("emoji"), QStringLiteral("👍")}}));
        int reacted = 0;
        MessageMenuOptions options;
        if (desktop)
            options.desktopPosition = QPointF(10, 10);
        // The anchor is given in both passes, so the desktop pass also shows that a
        // desktopPosition wins over an available anchor.
        options.anchorOf = [] { return std::optional(QRectF(20, 300, 200, 60)); };
        options.onReact = [&reacted](const QString &) { ++reacted; };
        MessageMenuCallbacks c;
        c.onReply = noop();
        test::waitFor(showMessageMenu(overlays, messageMenuActions(c), options));
        if (desktop) {
            ASSERT_EQ(overlays.actionMenus().size(), 1);
            EXPECT_TRUE(overlays.actionMenus()[0].leadingItems.isEmpty());
        } else {
            ASSERT_EQ(overlays.modals().size(), 1);
            // A key missing from a QVariantMap yields an invalid QVariant, so this checks that the
            // strip property was left out altogether, not merely sent empty.
            EXPECT_FALSE(overlays.modals()[0].properties.value(QStringLiteral("strip")).isValid());
        }
        EXPECT_EQ(reacted, 0);
    }
    // No rows and no strip: nothing opens.
    FakeOverlays overlays;
    MessageMenuOptions options;
    options.desktopPosition = QPointF(10, 10);
    test::waitFor(showMessageMenu(overlays, {}, options));
    EXPECT_TRUE(overlays.actionMenus().isEmpty());
}

TEST(MessageMenu, TheTouchFormRunsTheChosenRowAfterItClosedAndNeedsAnAnchor)
{
    FakeOverlays overlays;
    QStringList ran;
    MessageMenuCallbacks c;
    c.onDelete = [&ran] { ran << QStringLiteral("delete"); };
    c.onReply = [&ran] { ran << QStringLiteral("reply"); };
    MessageMenuOptions options;
    // The anchor comes from a function returning an optional, so the bubble can report that it has
    // no place on screen. The touch form needs a value here to open.
    options.anchorOf = [] { return std::optional(QRectF(20, 300, 200, 60)); };
    // The card puts the danger row last: row 1 is "Удалить".
    overlays.scriptModal(QVariant(QVariantMap{{QStringLiteral("row"), 1}}));
    test::waitFor(showMessageMenu(overlays, messageMenuActions(c), options));
    ASSERT_EQ(overlays.modals().size(), 1);
    EXPECT_EQ(overlays.modals()[0].placement, PaneModalPlacement::FullWindow);
    EXPECT_EQ(ran, QStringList{QStringLiteral("delete")});

    // The same options are reused with an anchor that yields nothing. The fake's record is
    // cumulative, so a count still at 1 means that the second call opened no card.
    options.anchorOf = [] { return std::optional<QRectF>(); };
    test::waitFor(showMessageMenu(overlays, messageMenuActions(c), options));
    EXPECT_EQ(overlays.modals().size(), 1);
}

TEST(MessageMenu, TheCardPutsDangerRowsLastBehindOneDivider)
{
    // Every row shares icon 1 because the card's ordering looks at the danger flag and the test
    // tells rows apart by label.
    const auto row = [](const char *label, bool danger) {
        return MessageMenuAction{1, QString::fromUtf8(label), [] {}, danger};
    };
    struct Case {
        const char *name;
        QList<MessageMenuAction> rows;
        QStringList order;
        std::optional<int> divider;
    };
    // The split is stable: both groups keep their incoming order. In the mixed case two normal
    // rows come first, so the divider value is 2, the number of rows above it. With one group
    // empty there is nothing to separate and the value is nullopt.
    const std::vector<Case> cases = {
        {"mixed", {row("Удалить", true), row("Ответить", false), row("Убрать", true), row("Выбрать", false)},
         {"Ответить", "Выбрать", "Удалить", "Убрать"}, 2},
        {"danger only", {row("Удалить", true)}, {"Удалить"}, std::nullopt},
        {"normal only", {row("Ответить", false), row("Выбрать", false)}, {"Ответить", "Выбрать"},
         std::nullopt},
    };
    for (const Case &c : cases) {
        const MessageMenuCard card = messageMenuCard(c.rows);
        QStringList order;
        for (const MessageMenuAction &r : card.rows)
            order << r.label;
        EXPECT_EQ(order, c.order) << c.name;
        EXPECT_EQ(card.dividerAfter, c.divider) << c.name;
    }
}

TEST(MessageMenuLayout, TheGroupIsCentredAndEachChildFollowsTheAnchor)
{
    struct Case {
        const char *name;
        MessageMenuLayoutInputs in;
        std::optional<QRectF> strip, subject, card;
    };
    // The base case also shows the horizontal clamp. The strip would start at the anchor's 100 and
    // end at 420, past the 392 left by an 8 margin in a 400 window, so it moves back to 392 - 320
    // = 72. The subject and card fit and stay at 100.
    MessageMenuLayoutInputs base;
    base.window = QSizeF(400, 800);
    base.topInset = 20;
    base.bottomInset = 20;
    base.anchor = QRectF(100, 600, 200, 80);
    base.strip = QSizeF(320, 36);
    base.subject = QSizeF(200, 80);
    base.card = QSizeF(220, 200);
    // available = 800 - 20 - 8 - 28 = 744; total = 36 + 80 + 200 + 16 = 332; y = 28 + 206.
    MessageMenuLayoutInputs tall = base;
    // With the subject cut to 360 the total is 36 + 360 + 200 + 16 = 612, leaving 744 - 612 = 132
    // to share, so the group starts at 28 + 66 = 94.
    tall.subject = QSizeF(200, 2000);
    MessageMenuLayoutInputs cramped = base;
    cramped.window = QSizeF(400, 500); // available 444: the card at most 230.88, the subject 162.12
    // Card and subject both ask for more than fits. Once they are limited, the group fills the
    // available height exactly, so the strip starts at the top bound of 28 with nothing left to
    // centre.
    cramped.card = QSizeF(220, 400);
    cramped.subject = QSizeF(200, 300);
    MessageMenuLayoutInputs narrow = base;
    narrow.window = QSizeF(300, 800);
    narrow.strip = QSizeF(320, 36); // capped at 284: 300 - 284 = 16, not more: centred
    narrow.anchor = QRectF(60, 600, 200, 80);
    MessageMenuLayoutInputs incoming = base;
    // The inset shifts the card alone: it starts at 24 + 40 = 64, while the strip and subject stay
    // at the anchor's left edge of 24.
    incoming.subjectInset = 40;
    incoming.subject = QSizeF(240, 80);
    incoming.anchor = QRectF(24, 600, 240, 80);
    MessageMenuLayoutInputs own = base;
    // Children now share the anchor's right edge, 180 + 200 = 380, so the strip starts at 380 -
    // 320 = 60 and the card at 380 - 220 = 160.
    own.alignEnd = true;
    own.anchor = QRectF(180, 600, 200, 80);
    const std::vector<Case> cases = {
        {"centred in the safe area", base, QRectF(72, 234, 320, 36), QRectF(100, 278, 200, 80),
         QRectF(100, 366, 220, 200)},
        {"a tall subject capped at 360", tall, QRectF(72, 94, 320, 36), QRectF(100, 138, 200, 360),
         QRectF(100, 506, 220, 200)},
        {"the card at most 52 % and the subject at the room left", cramped,
         QRectF(72, 28, 320, 36), QRectF(100, 72, 200, 444 - 36 - 0.52 * 444 - 16),
         QRectF(100, 72 + (444 - 36 - 0.52 * 444 - 16) + 8, 220, 0.52 * 444)},
        {"a child wider than the window less 16 is centred", narrow, QRectF(8, 234, 284, 36),
         QRectF(60, 278, 200, 80), QRectF(60, 366, 220, 200)},
        {"the card lines up with an incoming bubble", incoming, QRectF(24, 234, 320, 36),
         QRectF(24, 278, 240, 80), QRectF(64, 366, 220, 200)},
        {"own messages align to the right edge", own, QRectF(60, 234, 320, 36),
         QRectF(180, 278, 200, 80), QRectF(160, 366, 220, 200)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MessageMenuLayout layout = MessageMenuLayout::of(c.in);
        // A void lambda, as ASSERT needs, so a failed presence check leaves just this comparison
        // and the other children are still checked. It also guards the dereferences below.
        const auto near = [](const std::optional<QRectF> &a, const std::optional<QRectF> &b) {
            ASSERT_EQ(a.has_value(), b.has_value());
            if (!a)
                return;
            // The tolerance absorbs rounding from the 52 % share, which has no exact binary form.
            EXPECT_NEAR(a->x(), b->x(), 0.01);
            EXPECT_NEAR(a->y(), b->y(), 0.01);
            EXPECT_NEAR(a->width(), b->width(), 0.01);
            EXPECT_NEAR(a->height(), b->height(), 0.01);
        };
        near(layout.strip, c.strip);
        near(layout.subject, c.subject);
        near(layout.card, c.card);
    }
}

// Cells are 36 wide. The offset puts the chosen cell's middle at the middle of the view, then is
// held between 0 and the content width less the view width.
TEST(ReactionStrip, TheChosenCellOpensCentredAndClampedToTheList)
{
    struct Case {
        const char *name;
        int count;
        int chosen;
        double width;
        double offset;
    };
    // For 20 cells in 288 the upper limit is 720 - 288 = 432. Cell 10 gives 360 - 126 = 234,
    // within range; cell 1 gives 36 - 126 = -90, raised to 0; cell 19 gives 684 - 126 = 558,
    // lowered to 432. Five cells take 180, less than the view, so there is no scroll even with the
    // last one chosen.
    const std::vector<Case> cases = {
        {"nothing chosen", 20, -1, 288, 0},
        {"everything fits", 5, 4, 288, 0},
        {"in the middle", 20, 10, 288, 36 * 10 - (288 - 36) / 2.0},
        {"at the start", 20, 1, 288, 0},
        {"at the end of a long list", 20, 19, 288, 36 * 20 - 288},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(reactionStripOffset(c.count, c.chosen, c.width), c.offset) << c.name;
}

} // namespace
} // namespace quillora::test
