#pragma once
// The conversation view's models as QML sees them: made by the open-chat pane, never from QML.

#include "features/conversation/presentation/bubble/live_emoji_controller.h"
#include "features/conversation/presentation/conversation_header_model.h"
#include "features/conversation/presentation/conversation_view_model.h"
#include "features/conversation/presentation/message_selection.h"
#include "features/conversation/presentation/timeline_rows_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace quillora {

struct ConversationViewModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::ConversationViewModel)
    QML_NAMED_ELEMENT(ConversationViewModel)
    QML_UNCREATABLE("made by the open-chat pane")
};

struct ConversationHeaderModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::ConversationHeaderModel)
    QML_NAMED_ELEMENT(ConversationHeaderModel)
    QML_UNCREATABLE("made by the conversation")
};

struct TimelineRowsModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::TimelineRowsModel)
    QML_NAMED_ELEMENT(TimelineRowsModel)
    QML_UNCREATABLE("made by the conversation")
};

struct MessageSelectionForeign {
    Q_GADGET
    QML_FOREIGN(quillora::MessageSelection)
    QML_NAMED_ELEMENT(MessageSelection)
    QML_UNCREATABLE("made by the conversation")
};

struct LiveEmojiControllerForeign {
    Q_GADGET
    QML_FOREIGN(quillora::LiveEmojiController)
    QML_NAMED_ELEMENT(LiveEmojiController)
    QML_UNCREATABLE("made by the conversation")
};

} // namespace quillora
