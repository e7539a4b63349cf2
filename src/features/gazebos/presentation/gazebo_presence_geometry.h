#pragma once
// The overlapping avatar strip of the people in a gazebo: at most three avatars, earliest
// joined leftmost with each later one over the one before, an overflow circle "+N" on top at
// the right edge, and an optional count before the stack. QML creates one per strip
// (`GazeboPresenceGeometry { count: ...; avatarSize: 30; overlap: 9 }`) and places the avatars
// at `xOf(i)`.

#include <QObject>
#include <QString>

#include <optional>

namespace quillora {

struct GazeboPresenceLayout {
    int count = 0;           // n, the people in the gazebo
    int visibleCount = 0;    // v = min(n, 3)
    bool overflow = false;   // n > v
    double step = 0;         // avatar size − overlap
    double stackWidth = 0;   // (v − 1) × step + size, one step more with the overflow circle
    double stackHeight = 0;  // the avatar size; 0 when nobody is there
    double dotSize = 0;      // 0.27 × size
    double overflowFontSize = 0; // 11 above 24 (or an unknown size), else 9
    QString overflowText;    // "+" and n − v
    QString accessibleName;  // n + " в беседке"

    // Left edge of visible avatar i (0 = earliest); the overflow circle stands at xOf(v).
    double xOf(int index) const { return index * step; }
};

GazeboPresenceLayout gazeboPresenceLayout(int count, double avatarSize, double overlap);

// Initials of a participant: the trimmed name split at runs of white space; no piece "?", else
// the first character of each of the first two pieces, upper-cased (one letter for one word).
QString gazeboParticipantInitials(const std::optional<QString> &displayName);

class GazeboPresenceGeometry : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY changed)
    Q_PROPERTY(double avatarSize READ avatarSize WRITE setAvatarSize NOTIFY changed)
    Q_PROPERTY(double overlap READ overlap WRITE setOverlap NOTIFY changed)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY changed)
    Q_PROPERTY(bool overflow READ overflow NOTIFY changed)
    Q_PROPERTY(double step READ step NOTIFY changed)
    Q_PROPERTY(double stackWidth READ stackWidth NOTIFY changed)
    Q_PROPERTY(double stackHeight READ stackHeight NOTIFY changed)
    Q_PROPERTY(double dotSize READ dotSize NOTIFY changed)
    Q_PROPERTY(double overflowFontSize READ overflowFontSize NOTIFY changed)
    Q_PROPERTY(QString overflowText READ overflowText NOTIFY changed)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)
public:
    explicit GazeboPresenceGeometry(QObject *parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    double avatarSize() const { return m_avatarSize; }
    void setAvatarSize(double size);
    double overlap() const { return m_overlap; }
    void setOverlap(double overlap);

    int visibleCount() const { return m_layout.visibleCount; }
    bool overflow() const { return m_layout.overflow; }
    double step() const { return m_layout.step; }
    double stackWidth() const { return m_layout.stackWidth; }
    double stackHeight() const { return m_layout.stackHeight; }
    double dotSize() const { return m_layout.dotSize; }
    double overflowFontSize() const { return m_layout.overflowFontSize; }
    QString overflowText() const { return m_layout.overflowText; }
    QString accessibleName() const { return m_layout.accessibleName; }

    Q_INVOKABLE double xOf(int index) const { return m_layout.xOf(index); }
    // For QML: an empty or undefined name counts as none.
    Q_INVOKABLE QString initialsOf(const QString &displayName) const;

signals:
    void changed();

private:
    void relayout();

    int m_count = 0;
    double m_avatarSize = 30;
    double m_overlap = 9;
    GazeboPresenceLayout m_layout;
};

} // namespace quillora
