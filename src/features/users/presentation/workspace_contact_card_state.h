#pragma once
// The rules of a person's row card (WorkspaceContactCard.qml): when it reacts, which cursor it
// shows, which fill, its insets, its avatar and separator. QML creates one per card and binds
// the inputs; tests read the outputs without QML.
//
// Full form: avatar with presence dot, name and presence line. Compact form: a 28 avatar and
// the name only, 40 high, for pickers with a trailing check box. A busy row (a direct chat with
// the person is being opened) highlights on hover but ignores taps and keeps the arrow cursor.

#include <QObject>
#include <QString>

namespace quillora {

class WorkspaceContactCardState : public QObject {
    Q_OBJECT
    // Inputs.
    Q_PROPERTY(bool hasTap MEMBER m_hasTap WRITE setHasTap NOTIFY changed)
    Q_PROPERTY(bool hasAvatarTap MEMBER m_hasAvatarTap WRITE setHasAvatarTap NOTIFY changed)
    Q_PROPERTY(bool busy MEMBER m_busy WRITE setBusy NOTIFY changed)
    Q_PROPERTY(bool selected MEMBER m_selected WRITE setSelected NOTIFY changed)
    Q_PROPERTY(bool compact MEMBER m_compact WRITE setCompact NOTIFY changed)
    Q_PROPERTY(bool flush MEMBER m_flush WRITE setFlush NOTIFY changed)
    Q_PROPERTY(bool hovered MEMBER m_hovered WRITE setHovered NOTIFY changed)
    Q_PROPERTY(double avatarSize MEMBER m_avatarSize WRITE setAvatarSize NOTIFY changed)
    // Outputs.
    Q_PROPERTY(bool tappable READ tappable NOTIFY changed)
    Q_PROPERTY(bool pointingCursor READ tappable NOTIFY changed)
    Q_PROPERTY(QString fill READ fill NOTIFY changed)
    Q_PROPERTY(double radius READ radius NOTIFY changed)
    Q_PROPERTY(double diameter READ diameter NOTIFY changed)
    Q_PROPERTY(double fixedHeight READ fixedHeight NOTIFY changed)
    Q_PROPERTY(double leftInset READ leftInset NOTIFY changed)
    Q_PROPERTY(double rightInset READ rightInset NOTIFY changed)
    Q_PROPERTY(double verticalInset READ verticalInset NOTIFY changed)
    Q_PROPERTY(double gapBelow READ gapBelow NOTIFY changed)
    Q_PROPERTY(bool showsPresence READ showsPresence NOTIFY changed)
    Q_PROPERTY(bool showsSeparator READ showsSeparator NOTIFY changed)
    Q_PROPERTY(double separatorX READ separatorX NOTIFY changed)
    Q_PROPERTY(bool avatarOwnTarget READ avatarOwnTarget NOTIFY changed)
    Q_PROPERTY(bool titleMuted READ titleMuted NOTIFY changed)
public:
    explicit WorkspaceContactCardState(QObject *parent = nullptr);

    void setHasTap(bool on);
    void setHasAvatarTap(bool on);
    void setBusy(bool on);
    void setSelected(bool on);
    void setCompact(bool on);
    void setFlush(bool on);
    void setHovered(bool on);
    void setAvatarSize(double size);

    // The row's tap runs its action only with an action and while not busy; then the cursor is
    // the pointing hand.
    bool tappable() const { return m_hasTap && !m_busy; }
    // "selected" (full rows only), else "hover" while the pointer is over the row (tappable or
    // not), else "".
    QString fill() const;
    double radius() const { return m_flush ? 0 : 12; }
    double diameter() const { return m_compact ? 28 : m_avatarSize; }
    // 40 in the compact form; 0: as the content needs.
    double fixedHeight() const { return m_compact ? 40 : 0; }
    double leftInset() const { return 12; }
    double rightInset() const { return m_compact ? 24 : 12; }
    double verticalInset() const { return m_compact ? 0 : (m_flush ? 8 : 4); }
    double gapBelow() const { return !m_compact && !m_flush ? 4 : 0; }
    bool showsPresence() const { return !m_compact; }
    bool showsSeparator() const { return !m_compact && !m_selected; }
    double separatorX() const { return diameter() + 24; }
    // The avatar is a tap target (and a Tab stop) of its own.
    bool avatarOwnTarget() const { return m_hasAvatarTap; }
    // The compact name is muted unless the row is selected.
    bool titleMuted() const { return m_compact && !m_selected; }

signals:
    void changed();

private:
    void set(bool &field, bool value);

    bool m_hasTap = false;
    bool m_hasAvatarTap = false;
    bool m_busy = false;
    bool m_selected = false;
    bool m_compact = false;
    bool m_flush = false;
    bool m_hovered = false;
    double m_avatarSize = 38;
};

} // namespace quillora
