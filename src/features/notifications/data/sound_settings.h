#pragma once
// The in-app sound switch of the signed-in user: on by default, stored per user. `reload` shows
// the signed-in user's stored choice (the default first, then the stored value); `setEnabled`
// changes and stores it. Every load and change starts a new generation, so a read that ends late
// never overwrites a newer value.
//
// Failures of the preferences are written to the debug console ("[sounds] ...") and otherwise
// ignored: an unreadable choice reads as on, an unsaved one stays in memory.

#include "core/async/operation_fence.h"
#include "features/notifications/data/shared_preferences_sound_store.h"

#include <QObject>

#include <functional>
#include <optional>

namespace quillora {

class SoundSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
public:
    // The signed-in user's id, or an empty text when nobody is signed in.
    using UserIdReader = std::function<QString()>;

    // Starts with the switch on and loads the signed-in user's choice at once.
    SoundSettings(UserIdReader userIdReader, SharedPreferencesSoundStore &store,
                  QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    // Loads the choice of the signed-in user, unless nobody is signed in or it is the user
    // loaded last. The root calls it each time the sign-in state becomes authenticated.
    QCoro::Task<> reload();
    // The notifications page's switch: drops a read under way; a different value is shown at
    // once and stored for the signed-in user.
    QCoro::Task<> setEnabled(bool enabled);
    // setEnabled for QML, not awaited.
    Q_INVOKABLE void requestEnabled(bool enabled);

signals:
    void changed();
    // A changed value could not be stored: it holds for this run only.
    void notSaved();

private:
    void apply(bool enabled);

    UserIdReader m_userIdReader;
    SharedPreferencesSoundStore &m_store;
    bool m_enabled = true;
    std::optional<QString> m_loadedUserId;
    OperationFence m_generation;
};

} // namespace quillora
