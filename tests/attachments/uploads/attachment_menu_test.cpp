// The attachment menu: its entries for each platform, and what a choice or a dismissal gives.

#include "event_loop.h"
#include "fake_overlays.h"
#include "features/attachments/presentation/attachment_menu.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// Checks which entries the attachment menu offers and how an answer becomes an AttachmentChoice.
// The entry builders are compared by label; showAttachmentMenu then runs against FakeOverlays,
// which is given its answer before the call and inspected afterwards. The last argument picks the
// surface: false opens an action menu at the given point, true a sheet at the bottom, and the
// other surface must stay unused. A dismissal is scripted as an empty optional and must come back
// as one.
QStringList labelsOf(const QList<AttachmentMenuEntry> &entries)
{
    QStringList labels;
    for (const auto &entry : entries)
        labels << entry.label;
    return labels;
}

TEST(AttachmentMenu, EntriesFollowTheDesktopFilePicker)
{
    // With the desktop picker one entry covers all files and gives the document choice; without
    // it, media gets an entry of its own.
    const auto withPicker = desktopAttachmentMenuEntries(true);
    EXPECT_EQ(labelsOf(withPicker), (QStringList{QStringLiteral("Файл"), QStringLiteral("Сниппет")}));
    EXPECT_EQ(withPicker.at(0).choice, AttachmentChoice::document);
    EXPECT_EQ(withPicker.at(1).choice, AttachmentChoice::snippet);
    const auto without = desktopAttachmentMenuEntries(false);
    EXPECT_EQ(labelsOf(without), (QStringList{QStringLiteral("Фото или видео"),
                                              QStringLiteral("Документ"),
                                              QStringLiteral("Сниппет")}));
    EXPECT_EQ(without.at(0).choice, AttachmentChoice::media);
    // The touch sheet always offers the camera, whatever the picker.
    EXPECT_EQ(labelsOf(touchAttachmentSheetRows()),
              (QStringList{QStringLiteral("Сфотографировать"), QStringLiteral("Фото или видео"),
                           QStringLiteral("Документ"), QStringLiteral("Сниппет")}));
    EXPECT_TRUE(desktopFilePickerOnThisPlatform());
}

TEST(AttachmentMenu, TheDesktopMenuOpensAboveTheButtonAndGivesTheChoice)
{
    const struct {
        std::optional<QString> label;
        std::optional<AttachmentChoice> choice;
    } cases[] = {
        {QStringLiteral("Файл"), AttachmentChoice::document},
        {QStringLiteral("Сниппет"), AttachmentChoice::snippet},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        // Fresh overlays for each case, so the count of one opened menu below refers to this call
        // alone.
        FakeOverlays overlays;
        overlays.scriptActionMenu(c.label);
        const auto chosen =
            test::waitFor(showAttachmentMenu(overlays, QPointF(24, 680), true, false));
        EXPECT_EQ(chosen, c.choice);
        ASSERT_EQ(overlays.actionMenus().size(), 1);
        const auto &menu = overlays.actionMenus().first();
        EXPECT_TRUE(menu.above);
        EXPECT_EQ(menu.position, QPointF(24, 680));
        // Two items because the picker flag is true; with false the list would have three.
        ASSERT_EQ(menu.items.size(), 2);
        EXPECT_FALSE(menu.items.at(0).destructive);
        EXPECT_TRUE(overlays.modals().isEmpty());
    }
}

TEST(AttachmentMenu, TheTouchSheetGivesTheTappedRow)
{
    // The sheet answers with a row's identifier, whereas the action menu above answers with its
    // label.
    for (const std::optional<QVariant> &answer :
         {std::optional<QVariant>(QStringLiteral("camera")), std::optional<QVariant>()}) {
        FakeOverlays overlays;
        overlays.scriptModal(answer);
        const auto chosen = test::waitFor(showAttachmentMenu(overlays, QPointF(0, 0), true, true));
        EXPECT_EQ(chosen, answer ? std::optional(AttachmentChoice::camera) : std::nullopt);
        ASSERT_EQ(overlays.modals().size(), 1);
        EXPECT_EQ(overlays.modals().first().source, QUrl(attachmentSheetSource()));
        EXPECT_EQ(overlays.modals().first().placement, PaneModalPlacement::Bottom);
        // Four rows although the picker flag is true: the sheet does not shorten its list for it.
        EXPECT_EQ(overlays.modals().first().properties.value(QStringLiteral("rows")).toList().size(), 4);
        EXPECT_TRUE(overlays.actionMenus().isEmpty());
    }
}

} // namespace
} // namespace quillora::test
