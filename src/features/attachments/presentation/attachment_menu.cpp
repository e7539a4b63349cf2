/*
 * Builds the entries for adding something to a message and shows them as a bottom sheet or a
 * desktop menu. Both ways end in the same optional `AttachmentChoice`, empty when nothing was
 * chosen. The sheet returns its choice as a name through QML, while the desktop menu's entries
 * write theirs into a shared slot that is read after the menu closes.
 */
#include "features/attachments/presentation/attachment_menu.h"

#include "ui/kit/overlays.h"

#include <QVariantMap>

#include <memory>

namespace quillora {

namespace {

constexpr int kCameraGlyph = 0xE064;  // camera
constexpr int kPictureGlyph = 0xE0F6; // image
constexpr int kFileGlyph = 0xE0C0;    // file
constexpr int kCodeGlyph = 0xE093;    // code

} // namespace

QList<AttachmentMenuEntry> desktopAttachmentMenuEntries(bool desktopFilePicker)
{
    QList<AttachmentMenuEntry> entries;
    // With `desktopFilePicker` the menu is file and snippet; without it, media, document and
    // snippet. The camera is offered only by the touch sheet.
    if (!desktopFilePicker)
        entries.append({kPictureGlyph, QStringLiteral("Фото или видео"), AttachmentChoice::media});
    // Both labels carry the same choice, so callers need not know which one was shown.
    entries.append({kFileGlyph,
                    desktopFilePicker ? QStringLiteral("Файл") : QStringLiteral("Документ"),
                    AttachmentChoice::document});
    entries.append({kCodeGlyph, QStringLiteral("Сниппет"), AttachmentChoice::snippet});
    return entries;
}

QList<AttachmentMenuEntry> touchAttachmentSheetRows()
{
    return {
        {kCameraGlyph, QStringLiteral("Сфотографировать"), AttachmentChoice::camera},
        {kPictureGlyph, QStringLiteral("Фото или видео"), AttachmentChoice::media},
        {kFileGlyph, QStringLiteral("Документ"), AttachmentChoice::document},
        {kCodeGlyph, QStringLiteral("Сниппет"), AttachmentChoice::snippet},
    };
}

QVariantList attachmentSheetRowsForQml()
{
    QVariantList rows;
    for (const AttachmentMenuEntry &row : touchAttachmentSheetRows()) {
        // The choice crosses into QML as its name, and `showAttachmentMenu` turns the name back
        // with `fromName`. The keys are what the sheet reads, so they must change together with
        // it.
        rows.append(QVariantMap{{QStringLiteral("icon"), row.icon},
                                {QStringLiteral("label"), row.label},
                                {QStringLiteral("choice"), QString(toName(row.choice))}});
    }
    return rows;
}

bool desktopFilePickerOnThisPlatform()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS) || defined(Q_OS_LINUX)
    return true;
#else
    return false;
#endif
}

QString attachmentSheetSource()
{
    return QStringLiteral("qrc:/Quillora/features/attachments/presentation/AttachmentSheet.qml");
}

QCoro::Task<std::optional<AttachmentChoice>> showAttachmentMenu(Overlays &overlays,
                                                               QPointF position,
                                                               bool desktopFilePicker, bool touch)
{
    if (touch) {
        // The sheet closes with the chosen row's name as its value. No value means it was
        // dismissed, which is kept apart from a name that has to be converted.
        ModalRequest request;
        request.source = QUrl(attachmentSheetSource());
        request.properties = {{QStringLiteral("rows"), attachmentSheetRowsForQml()}};
        request.placement = PaneModalPlacement::Bottom;
        const std::optional<QVariant> closed = co_await overlays.open(request);
        if (!closed)
            co_return std::nullopt;
        co_return fromName<AttachmentChoice>(closed->toString());
    }
    // Shared between this coroutine and every entry's callback, so the slot stays valid for as
    // long as the menu keeps a callback, even if the coroutine has ended.
    auto chosen = std::make_shared<std::optional<AttachmentChoice>>();
    QList<DesktopActionMenuItem> items;
    for (const AttachmentMenuEntry &entry : desktopAttachmentMenuEntries(desktopFilePicker)) {
        const AttachmentChoice choice = entry.choice;
        // Picking an entry only records the choice; the caller acts on it once the menu is done.
        // `choice` is captured by value because `entry` changes with each turn of the loop.
        items.append({entry.icon, entry.label, [chosen, choice] { *chosen = choice; }, false});
    }
    co_await overlays.showDesktopActionMenu(items, position, true);
    // Relies on the picked entry's callback having run before the wait above ends. If none ran,
    // the slot is still empty and the result is none.
    const std::optional<AttachmentChoice> result = *chosen;
    co_return result;
}

QCoro::Task<std::optional<AttachmentChoice>> showAttachmentMenu(Overlays &overlays,
                                                               QPointF position,
                                                               bool desktopFilePicker)
{
    co_return co_await showAttachmentMenu(overlays, position, desktopFilePicker,
                                          isSoftKeyboardPlatform());
}

} // namespace quillora
