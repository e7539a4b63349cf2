/*
 * Scales the fixed sizes of the small pill marks by the text scale and picks their tooltips and
 * glyphs. Each function works from its arguments alone, so the marks can ask again whenever the
 * scale, the row width or the access type changes.
 */
#include "features/chats/presentation/group_marks.h"

#include "core/util/trim_unicode.h"

namespace quillora {

namespace {
constexpr double kMarkHeight = 18;
constexpr double kIconSize = 12;
constexpr double kFontSize = 11;
// A 300 px title row leaves the external mark at most 135 px.
constexpr double kExternalShare = 0.45;
} // namespace

double groupMarkHeight(double textScale)
{
    return kMarkHeight * textScale;
}

double groupMarkIconSize(double textScale)
{
    return kIconSize * textScale;
}

double groupMarkFontSize(double textScale)
{
    return kFontSize * textScale;
}

double groupMarkBaseline(double textScale)
{
    // A line of 11 px text sits centred in the 18 px pill; its ascent ends about 12.85 px down.
    return 12.85 * textScale;
}

QString externalGroupTooltip(const QString &workspaceName)
{
    // Trimming first makes a name of nothing but spaces count as no name.
    const QString name = trimUnicode(workspaceName);
    if (name.isEmpty())
        return QStringLiteral("Группа другого пространства");
    return QStringLiteral("Группа пространства «") + name + QStringLiteral("»");
}

double externalMarkMaxWidth(double rowWidth)
{
    // A zero or negative row width gives 0, never a negative limit.
    return rowWidth > 0 ? rowWidth * kExternalShare : 0;
}

std::optional<ChannelTypeMarkLook> channelTypeMark(const QString &accessType)
{
    if (accessType == QLatin1String("public"))
        return ChannelTypeMarkLook{kPublicGroupGlyph, QStringLiteral("Публичная группа")};
    if (accessType == QLatin1String("private"))
        return ChannelTypeMarkLook{kPrivateGroupGlyph, QStringLiteral("Закрытая группа")};
    return std::nullopt;
}

} // namespace quillora
