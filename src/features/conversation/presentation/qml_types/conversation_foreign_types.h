/*
 * Gives the conversation view's models their QML names without touching the model classes. Each
 * wrapper is an empty gadget that points to one C++ type and is never needed as an object.
 * ReactionChipList is the one type here that QML may create; the others reach it as instances
 * owned by C++ code or handed over by it. A new model needs its full header above and a wrapper of
 * the same shape below.
 */
#pragma once
// The conversation view's models as QML sees them: made by the open-chat pane, never from QML.

#include "features/conversation/presentation/actions/forward_dialog_model.h"
#include "features/conversation/presentation/actions/receipt_sheet_model.h"
#include "features/conversation/presentation/bubble/live_emoji_controller.h"
#include "features/conversation/presentation/bubble/reaction_chip_list.h"
#include "features/conversation/presentation/conversation_header_model.h"
#include "features/conversation/presentation/conversation_view_model.h"
#include "features/conversation/presentation/message_selection.h"
#include "features/conversation/presentation/navigation/in_chat_search_model.h"
#include "features/conversation/presentation/navigation/message_context_model.h"
#include "features/conversation/presentation/navigation/pinned_bar_model.h"
#include "features/conversation/presentation/threads/thread_follow_model.h"
#include "features/conversation/presentation/timeline_rows_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace quillora {

// QML documents use the name given to QML_NAMED_ELEMENT, so changing it breaks them; the wrapper's
// own name does not reach QML.
struct ConversationViewModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::ConversationViewModel)
    QML_NAMED_ELEMENT(ConversationViewModel)
    QML_UNCREATABLE("made by the open-chat pane")
};

// The quoted reason is what the QML engine reports when a document tries to create the type. It
// does not restrict C++ code.
struct ReceiptSheetModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::ReceiptSheetModel)
    QML_NAMED_ELEMENT(ReceiptSheetModel)
    QML_UNCREATABLE("made by the conversation for one message")
};

struct ForwardDialogModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::ForwardDialogModel)
    QML_NAMED_ELEMENT(ForwardDialogModel)
    QML_UNCREATABLE("made by the forward opener")
};

struct ConversationHeaderModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::ConversationHeaderModel)
    QML_NAMED_ELEMENT(ConversationHeaderModel)
    QML_UNCREATABLE("made by the conversation")
};

// Uncreatable bars only construction: QML can still use the name as a property's type and bind to
// an instance it receives.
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

// Made by each bubble's reactions row, over the chips its bubble hands it.
struct ReactionChipListForeign {
    // Adding QML_UNCREATABLE here would break the reactions row, which declares the list itself.
    // For the same reason ReactionChipList needs a constructor that works without arguments.
    Q_GADGET
    QML_FOREIGN(quillora::ReactionChipList)
    QML_NAMED_ELEMENT(ReactionChipList)
};

struct LiveEmojiControllerForeign {
    Q_GADGET
    QML_FOREIGN(quillora::LiveEmojiController)
    QML_NAMED_ELEMENT(LiveEmojiController)
    QML_UNCREATABLE("made by the conversation")
};

struct MessageContextModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::MessageContextModel)
    QML_NAMED_ELEMENT(MessageContextModel)
    QML_UNCREATABLE("made by whoever opens the message-context screen")
};

struct InChatSearchModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::InChatSearchModel)
    QML_NAMED_ELEMENT(InChatSearchModel)
    QML_UNCREATABLE("made by the conversation")
};

struct PinnedBarModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::PinnedBarModel)
    QML_NAMED_ELEMENT(PinnedBarModel)
    QML_UNCREATABLE("made by the conversation")
};

struct ThreadFollowModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::ThreadFollowModel)
    QML_NAMED_ELEMENT(ThreadFollowModel)
    QML_UNCREATABLE("made by the conversation")
};

} // namespace quillora
