/*
 * Computes the measures and texts of an avatar strip, and the initials drawn in it, with free
 * functions. The QObject wraps them for QML: each setter that changes an input recomputes the
 * whole layout and emits one shared signal, so derived values never lag behind the inputs.
 */
#include "features/gazebos/presentation/gazebo_presence_geometry.h"

#include "core/util/initials.h"
#include "core/util/trim_unicode.h"

#include <cmath>

namespace quillora {

GazeboPresenceLayout gazeboPresenceLayout(int count, double avatarSize, double overlap)
{
    GazeboPresenceLayout layout;
    // A negative count is treated as nobody.
    layout.count = std::max(count, 0);
    layout.visibleCount = std::min(layout.count, 3);
    layout.overflow = layout.count > layout.visibleCount;
    layout.step = avatarSize - overlap;
    layout.dotSize = 0.27 * avatarSize;
    // A NaN size fails every comparison, so it is tested separately to get the larger font.
    layout.overflowFontSize = (std::isnan(avatarSize) || avatarSize > 24) ? 11 : 9;
    layout.accessibleName = QString::number(layout.count) + QStringLiteral(" в беседке");
    if (layout.visibleCount == 0)
        return layout; // nothing is drawn and no space is taken
    layout.stackHeight = avatarSize;
    // With 5 people, size 30 and overlap 9 the step is 21: 2 × 21 + 30 = 72, plus 21 for the
    // overflow circle makes 93, and the circle reads "+2".
    layout.stackWidth = (layout.visibleCount - 1) * layout.step + avatarSize
                        + (layout.overflow ? layout.step : 0);
    if (layout.overflow)
        layout.overflowText = u'+' + QString::number(layout.count - layout.visibleCount);
    return layout;
}

QString gazeboParticipantInitials(const std::optional<QString> &displayName)
{
    const QStringList pieces = wordsOf(displayName.value_or(QString()), isUnicodeWhiteSpace);
    if (pieces.isEmpty())
        return QStringLiteral("?");
    // Whole graphemes are taken, so a letter with combining marks is not cut apart. Words after
    // the second are ignored: "Anna Maria Petrova" gives "AM".
    QString initials = firstGraphemes(pieces.at(0), 1);
    if (pieces.size() > 1)
        initials += firstGraphemes(pieces.at(1), 1);
    return initials.toUpper();
}

GazeboPresenceGeometry::GazeboPresenceGeometry(QObject *parent) : QObject(parent)
{
    relayout();
}

void GazeboPresenceGeometry::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    relayout();
}

void GazeboPresenceGeometry::setAvatarSize(double size)
{
    // The equality test stops needless signals; NaN never equals itself, so setting it recomputes
    // each time.
    if (size == m_avatarSize)
        return;
    m_avatarSize = size;
    relayout();
}

void GazeboPresenceGeometry::setOverlap(double overlap)
{
    if (overlap == m_overlap)
        return;
    m_overlap = overlap;
    relayout();
}

void GazeboPresenceGeometry::relayout()
{
    m_layout = gazeboPresenceLayout(m_count, m_avatarSize, m_overlap);
    emit changed();
}

QString GazeboPresenceGeometry::initialsOf(const QString &displayName) const
{
    return gazeboParticipantInitials(displayName);
}

} // namespace quillora

#include "moc_gazebo_presence_geometry.cpp"
