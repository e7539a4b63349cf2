#pragma once
// The rules of one button of the wide layout's navigation rail (RailButton.qml): the pressed
// state (tap down marks it, tap up and tap cancel clear it), the fill it shows (hovered or
// none), the badge's text and the label read out by accessibility services, which names the
// unread count.

#include <QObject>
#include <QString>

namespace quillora {

// The accessibility label: "Чаты", or "Чаты — непрочитанных: 3" while something is unread.
QString railButtonAccessibleLabel(const QString &label, int unread);
// The badge's text: empty without unread items, "99+" above 99.
QString railBadgeText(int unread);

class RailButtonState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changed)
    Q_PROPERTY(int unread READ unread WRITE setUnread NOTIFY changed)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY changed)
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY changed)
    Q_PROPERTY(bool pressed READ pressed NOTIFY changed)
    // "hovered" (the pointer is over a button that is not selected) or "none" (transparent).
    Q_PROPERTY(QString fill READ fill NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY changed)
public:
    explicit RailButtonState(QObject *parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    int unread() const { return m_unread; }
    void setUnread(int unread);
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    bool hovered() const { return m_hovered; }
    void setHovered(bool hovered);
    bool pressed() const { return m_pressed; }
    QString fill() const;
    QString badgeText() const { return railBadgeText(m_unread); }
    QString accessibleLabel() const { return railButtonAccessibleLabel(m_label, m_unread); }

    Q_INVOKABLE void tapDown();
    Q_INVOKABLE void tapCancel();
    // Clears the pressed state and announces the tap.
    Q_INVOKABLE void tapUp();

signals:
    void changed();
    void tapped();

private:
    void setPressed(bool pressed);

    QString m_label;
    int m_unread = 0;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace quillora
