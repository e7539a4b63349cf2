#pragma once
// The push service's incoming notifications: those received while the application is in
// front, those the user tapped to open it, and the one that launched it. Messages whose data
// yields no PushNotification never reach these signals.

#include "features/push/domain/push_notification.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace quillora {

class PushMessages : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The notification that launched the application, once; none afterwards or without one.
    virtual QCoro::Task<std::optional<PushNotification>> takeLaunchNotification() = 0;

signals:
    void foreground(const quillora::PushNotification &notification);
    void opened(const quillora::PushNotification &notification);
};

} // namespace quillora
