#pragma once
// The home screen's choices: the rail section, the detail pane shown for the selected chat, and
// the settings entry of the wide layout. Each has its name (`toName`, as QML reads it) and the
// text form logs print ("RailItem.chats", "_Pane.conversation", "SettingsSection.profile").

#include "core/util/enum_names.h"

#include <QString>

namespace quillora {

enum class RailItem { chats, threads, calls, bots, settings };
QUILLORA_ENUM_NAMES(RailItem,
                    {RailItem::chats, "chats"},
                    {RailItem::threads, "threads"},
                    {RailItem::calls, "calls"},
                    {RailItem::bots, "bots"},
                    {RailItem::settings, "settings"});

// What the detail pane shows for the selected chat.
enum class HomePane { conversation, newChat, groupInfo, directInfo, archive, bots };
QUILLORA_ENUM_NAMES(HomePane,
                    {HomePane::conversation, "conversation"},
                    {HomePane::newChat, "newChat"},
                    {HomePane::groupInfo, "groupInfo"},
                    {HomePane::directInfo, "directInfo"},
                    {HomePane::archive, "archive"},
                    {HomePane::bots, "bots"});

enum class SettingsSection { profile, password, notifications, appearance, members };
QUILLORA_ENUM_NAMES(SettingsSection,
                    {SettingsSection::profile, "profile"},
                    {SettingsSection::password, "password"},
                    {SettingsSection::notifications, "notifications"},
                    {SettingsSection::appearance, "appearance"},
                    {SettingsSection::members, "members"});

inline QString describe(RailItem item)
{
    return QStringLiteral("RailItem.") + toName(item);
}

inline QString describe(HomePane pane)
{
    return QStringLiteral("_Pane.") + toName(pane);
}

inline QString describe(SettingsSection section)
{
    return QStringLiteral("SettingsSection.") + toName(section);
}

// The rail's and bottom bar's label of a section.
QString railLabel(RailItem item);

} // namespace quillora
