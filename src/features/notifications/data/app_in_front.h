#pragma once
// Whether the application is in front: true while its lifecycle state is resumed (and while
// the state is not known yet, at start), false otherwise. `changed` announces each change.

#include "core/async/subscriptions.h"
#include "core/platform/app_lifecycle.h"

#include <QObject>

namespace quillora {

class AppInFront : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool value READ value NOTIFY changed)
public:
    explicit AppInFront(AppLifecycle &lifecycle, QObject *parent = nullptr);

    bool value() const { return m_value; }
    // Stops following the lifecycle.
    void dispose();

signals:
    void changed(bool inFront);

private:
    void set(bool inFront);

    bool m_value;
    Subscriptions m_subscriptions;
};

} // namespace quillora
