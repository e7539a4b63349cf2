#pragma once
// What to add to a message: a photograph taken now, photos or videos, any file, or a code
// snippet. On a desktop a compact action menu opens above the attach button; on a touch
// platform a bottom sheet lists all four rows.

#include "core/util/enum_names.h"

#include <QCoroTask>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVariantList>

#include <optional>

namespace quillora {

class Overlays;

enum class AttachmentChoice {
    camera,
    media,
    document,
    snippet,
};
QUILLORA_ENUM_NAMES(AttachmentChoice,
                    {AttachmentChoice::camera, "camera"},
                    {AttachmentChoice::media, "media"},
                    {AttachmentChoice::document, "document"},
                    {AttachmentChoice::snippet, "snippet"});

struct AttachmentMenuEntry {
    int icon = 0; // Lucide code point
    QString label;
    AttachmentChoice choice = AttachmentChoice::document;

    bool operator==(const AttachmentMenuEntry &) const = default;
};

// The desktop menu, in order. `desktopFilePicker`: the platform's file dialog offers every kind
// of file in one dialog (macOS, Windows, Linux), so photos and videos need no entry of their own
// and "Файл" stands for "Документ".
QList<AttachmentMenuEntry> desktopAttachmentMenuEntries(bool desktopFilePicker);
// The touch sheet: always all four rows.
QList<AttachmentMenuEntry> touchAttachmentSheetRows();
// The rows as AttachmentSheet.qml takes them: {icon, label, choice (its name)}.
QVariantList attachmentSheetRowsForQml();

// Whether this platform's file dialog offers every kind of file in one dialog.
bool desktopFilePickerOnThisPlatform();

// The source of the touch sheet's content.
QString attachmentSheetSource();

// Shows the menu at `position` (window coordinates of the attach button) and gives the choice,
// none when it was dismissed. `touch` picks the bottom sheet; the kit's platform test decides it
// in the product.
QCoro::Task<std::optional<AttachmentChoice>> showAttachmentMenu(Overlays &overlays,
                                                               QPointF position,
                                                               bool desktopFilePicker, bool touch);
// The same, with the kit's platform test.
QCoro::Task<std::optional<AttachmentChoice>> showAttachmentMenu(Overlays &overlays,
                                                               QPointF position,
                                                               bool desktopFilePicker);

} // namespace quillora
