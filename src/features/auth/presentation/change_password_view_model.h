#pragma once
// The change-password screen's state and rules: the current password, the new one and its
// repetition checked as they are typed, then one call of AuthActions::changePassword. The other
// devices are signed out by the server; this one keeps its session. ChangePasswordScreen.qml only
// lays this object out.
//
// After a change the button is free again, the three inputs are empty and the screen asks to be
// closed (`closeRequested`): a page is taken off, the settings' detail pane goes back to its
// empty state. Passwords are never logged; dispose() (and the destructor) clears the inputs.

#include "ui/kit/text_editing_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace quillora {

class AuthActions;
class Overlays;

inline constexpr int kMaxPasswordLength = 1024;

class ChangePasswordViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The failure shown in the box above the note; empty when none.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool wrongCurrent READ wrongCurrent NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY changed)
    // The message under each field; empty when none.
    Q_PROPERTY(QString currentMessage READ currentMessage NOTIFY changed)
    Q_PROPERTY(QString newMessage READ newMessage NOTIFY changed)
    Q_PROPERTY(QString repeatMessage READ repeatMessage NOTIFY changed)
    // Set by the view: inside the wide layout's detail pane the screen has no back button.
    Q_PROPERTY(bool inDetailPane READ inDetailPane WRITE setInDetailPane NOTIFY changed)
    Q_PROPERTY(quillora::TextEditingController *current READ current CONSTANT)
    Q_PROPERTY(quillora::TextEditingController *newPassword READ newPassword CONSTANT)
    Q_PROPERTY(quillora::TextEditingController *repeat READ repeat CONSTANT)

public:
    // `actions` and `overlays` must outlive this object.
    ChangePasswordViewModel(AuthActions &actions, Overlays &overlays, QObject *parent = nullptr);
    ~ChangePasswordViewModel() override;

    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    bool wrongCurrent() const { return m_wrongCurrent; }
    bool ready() const;
    QString submitLabel() const;
    QString currentMessage() const;
    QString newMessage() const;
    QString repeatMessage() const;
    bool inDetailPane() const { return m_inDetailPane; }
    void setInDetailPane(bool inside);

    TextEditingController *current() { return &m_current; }
    TextEditingController *newPassword() { return &m_new; }
    TextEditingController *repeat() { return &m_repeat; }

    // The button and Enter in the repeat field; nothing unless ready.
    Q_INVOKABLE void submit();
    // The screen went away: clears the inputs; a late result changes nothing.
    Q_INVOKABLE void dispose();

signals:
    void changed();
    // The change went through: close the screen.
    void closeRequested();

private:
    QCoro::Task<> change(QString currentPassword, QString newPassword);
    void clearInputs();

    AuthActions &m_actions;
    Overlays &m_overlays;
    TextEditingController m_current;
    TextEditingController m_new;
    TextEditingController m_repeat;
    bool m_busy = false;
    QString m_error;
    bool m_wrongCurrent = false;
    bool m_inDetailPane = false;
    bool m_disposed = false;
};

} // namespace quillora
