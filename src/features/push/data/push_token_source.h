#pragma once
// The push service of the platform: the device's push token, and the new tokens it hands out
// later. FirebasePushTokenSource serves it over the platform's push service; tests use a fake.

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace quillora {

class PushTokenSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Asks for notification permission (alert, badge, sound) and yields the push token; none
    // when the permission is denied or there is no token.
    virtual QCoro::Task<std::optional<QString>> requestToken() = 0;

signals:
    // The service replaced the device's token.
    void tokenRefreshed(const QString &token);
};

} // namespace quillora
