#pragma once
// Makes the view models of the settings section and the bots pane over the composition root's
// services: the overview (its routing follows the home), the notifications page, the
// change-password screen, the account menu and the bots pane with a bots client of its own on
// the configured server.

#include <QObject>

namespace quillora {

class AuthActions;
class HomeViewModel;
class QuilloraApp;
class ThemeController;

class SettingsScreens {
public:
    SettingsScreens(QuilloraApp &root, AuthActions &actions);

    // Each owned by `owner` (the page or pane that shows it); null without the window's
    // overlays (and for the overview its page stack).
    QObject *newPane(HomeViewModel *home, ThemeController *theme, QObject *owner);
    QObject *newNotifications(QObject *owner);
    QObject *newChangePassword(QObject *owner);
    QObject *newAccountMenu(QObject *owner);
    QObject *newBotsPane(QObject *owner);

private:
    QuilloraApp &m_root;
    AuthActions &m_actions;
};

} // namespace quillora
