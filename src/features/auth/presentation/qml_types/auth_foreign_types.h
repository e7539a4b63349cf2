#pragma once
// The sign-in screens' view models as QML sees them: made by the composition root (or a test)
// and handed to LoginScreen and ChangePasswordScreen, never created from QML.

#include "features/auth/presentation/change_password_view_model.h"
#include "features/auth/presentation/login_view_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace quillora {

struct LoginViewModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::LoginViewModel)
    QML_NAMED_ELEMENT(LoginViewModel)
    QML_UNCREATABLE("made by the composition root")
};

struct ChangePasswordViewModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::ChangePasswordViewModel)
    QML_NAMED_ELEMENT(ChangePasswordViewModel)
    QML_UNCREATABLE("made by the composition root")
};

} // namespace quillora
