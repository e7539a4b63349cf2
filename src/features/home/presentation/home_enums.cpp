/*
 * Gives each rail section its fixed Russian label, which also titles the chat list panes; a value
 * outside the enum yields an empty string.
 */
#include "features/home/presentation/home_enums.h"

namespace quillora {

QString railLabel(RailItem item)
{
    switch (item) {
    case RailItem::chats:
        return QStringLiteral("Чаты");
    case RailItem::threads:
        return QStringLiteral("Ветки");
    case RailItem::calls:
        return QStringLiteral("Беседки");
    case RailItem::bots:
        return QStringLiteral("Боты");
    case RailItem::settings:
        return QStringLiteral("Настройки");
    }
    return {};
}

} // namespace quillora
