#pragma once
// The rules of the small marks that label a person or a chat with its standing: the guest mark,
// the mark of a chat hosted by another workspace, and a group's access type. They hold no state;
// the QML marks read their sizes and texts from here so every place that draws them agrees.

#include <QString>

#include <optional>

namespace quillora {

// The pill's height: 18 px at the normal text size, growing with the text scale only.
double groupMarkHeight(double textScale);
// The pill's icon and label sizes at the text scale.
double groupMarkIconSize(double textScale);
double groupMarkFontSize(double textScale);
// The label's baseline from the pill's top (the label is centred in the pill).
double groupMarkBaseline(double textScale);

// "Группа пространства «<name>»", or "Группа другого пространства" without a (trimmed) name.
QString externalGroupTooltip(const QString &workspaceName);

// The widest the external mark may be in a title row of `rowWidth`.
double externalMarkMaxWidth(double rowWidth);

// The access type's mark: "public" and "private" exactly as the server writes them (case
// counts); none for anything else, which then takes no room at all.
struct ChannelTypeMarkLook {
    int glyph = 0;
    QString tooltip;
};
std::optional<ChannelTypeMarkLook> channelTypeMark(const QString &accessType);

inline constexpr int kPublicGroupGlyph = 0xE0E8;   // globe
inline constexpr int kPrivateGroupGlyph = 0xE10B;  // lock
inline constexpr int kWorkspaceGlyph = 0xE290;     // building-2

} // namespace quillora
