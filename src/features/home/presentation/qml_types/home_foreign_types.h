#pragma once
// The home screen's view models as QML sees them: made by the composition root (the home) and
// by the home (its open-chat panes), never created from QML.

#include "features/chats/presentation/chat_list_pane_model.h"
#include "features/home/presentation/direct_chat_info_model.h"
#include "features/home/presentation/home_view_model.h"
#include "features/home/presentation/open_chat_view_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace quillora {

struct HomeViewModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::HomeViewModel)
    QML_NAMED_ELEMENT(HomeViewModel)
    QML_UNCREATABLE("made by the composition root")
};

struct OpenChatViewModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::OpenChatViewModel)
    QML_NAMED_ELEMENT(OpenChatViewModel)
    QML_UNCREATABLE("made by the home screen")
};

struct ChatListPaneModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::ChatListPaneModel)
    QML_NAMED_ELEMENT(ChatListPaneModel)
    QML_UNCREATABLE("made by the home screen")
};

struct DirectChatInfoModelForeign {
    Q_GADGET
    QML_FOREIGN(quillora::DirectChatInfoModel)
    QML_NAMED_ELEMENT(DirectChatInfoModel)
    QML_UNCREATABLE("made by App.newDirectChatInfo")
};

} // namespace quillora
