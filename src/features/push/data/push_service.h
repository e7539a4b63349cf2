#pragma once
// The platform's push service as the client uses it: the app set-up with the project's six
// options, the device's push token with the permission it needs, and the data maps of incoming
// notifications (received in front, tapped to open the application, or the one that launched
// it). The registration and the inbox reach it only through FirebasePushTokenSource and
// FirebasePushMessages. This build has no push service: AbsentPushService stands in for it.

#include "core/json/json_fwd.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace quillora {

// The push-service project's options: deployment settings, never compiled into the program.
struct PushServiceOptions {
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString authDomain;
    QString storageBucket;
};

// What a notification permission request asks to be allowed.
struct PushPermissionRequest {
    bool alert = true;
    bool badge = true;
    bool sound = true;

    friend bool operator==(const PushPermissionRequest &, const PushPermissionRequest &) = default;
};

class PushService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Sets the service up; completes, or fails when it cannot be set up.
    virtual QCoro::Task<> initializeApp(PushServiceOptions options) = 0;
    // Whether the service may fetch a token by itself.
    virtual void setAutoInitEnabled(bool enabled) = 0;
    // Asks the person for notification permission; true when it is granted.
    virtual QCoro::Task<bool> requestPermission(PushPermissionRequest request) = 0;
    // The device's push token; none when the service has none.
    virtual QCoro::Task<std::optional<QString>> token() = 0;
    // The data map of the notification that launched the application, once; none otherwise.
    virtual QCoro::Task<std::optional<Json>> initialMessage() = 0;

signals:
    void tokenRefreshed(const QString &token);
    // The data map of a notification received while the application is in front.
    void messageReceived(const quillora::Json &data);
    // The data map of a notification the person tapped to open the application.
    void messageOpened(const quillora::Json &data);
};

} // namespace quillora
