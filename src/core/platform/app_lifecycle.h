#pragma once
// The application's lifecycle as the rest of the system sees it: resumed (in front, with
// focus), inactive (visible without focus), hidden, paused (suspended by the system) and
// detached (the application is quitting). The state is none until the platform has told it;
// `changed` announces every new state, synchronously, to direct connections.

#include <QObject>
#include <QString>

#include <optional>

namespace quillora {

enum class AppLifecycleState { Resumed, Inactive, Hidden, Paused, Detached };

// "resumed", "inactive", "hidden", "paused", "detached".
QString toName(AppLifecycleState state);

class AppLifecycle : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<AppLifecycleState> state() const { return m_state; }

signals:
    void changed(quillora::AppLifecycleState state);

protected:
    // Takes `state` and announces it when it differs from the current one.
    void setCurrent(AppLifecycleState state);

private:
    std::optional<AppLifecycleState> m_state;
};

} // namespace quillora
