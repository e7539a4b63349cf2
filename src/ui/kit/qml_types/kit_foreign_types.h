#pragma once
// Kit types that live in the quillora_ui library (so view models and tests use them without the
// QML module) and that QML creates by name.

#include "ui/kit/rail_button_state.h"
#include "ui/kit/swipe_back_state.h"
#include "core/util/text_editing_model.h"
#include "ui/kit/text_editing_controller.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace quillora {

struct TextEditingControllerForeign {
    Q_GADGET
    QML_FOREIGN(quillora::TextEditingController)
    QML_NAMED_ELEMENT(TextEditingController)
};

struct TextEditingModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::TextEditingModel)
    QML_NAMED_ELEMENT(TextEditingModel)
};

struct SwipeBackControllerForeign {
    Q_GADGET
    QML_FOREIGN(quillora::SwipeBackController)
    QML_NAMED_ELEMENT(SwipeBackController)
};

struct SwipeBackStateForeign {
    Q_GADGET
    QML_FOREIGN(quillora::SwipeBackState)
    QML_NAMED_ELEMENT(SwipeBackState)
};

struct RailButtonStateForeign {
    Q_GADGET
    QML_FOREIGN(quillora::RailButtonState)
    QML_NAMED_ELEMENT(RailButtonState)
};

} // namespace quillora
