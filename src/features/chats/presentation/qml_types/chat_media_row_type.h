#pragma once
// The entries of one row of the media grid, made by the row itself (ChatAttachmentPane.qml).

#include "features/chats/presentation/chat_media_rows_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace quillora {

struct ChatMediaRowForeign {
    Q_GADGET
    QML_FOREIGN(quillora::ChatMediaRowModel)
    QML_NAMED_ELEMENT(ChatMediaRow)
};

} // namespace quillora
