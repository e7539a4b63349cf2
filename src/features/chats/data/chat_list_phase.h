#pragma once
// Where the chat list stands: nothing loaded, the first page on its way, catching up with the
// account feed (live events held back), live, or the first page failed (rows already present
// stay).

#include "core/util/enum_names.h"

namespace quillora {

enum class ChatListPhase {
    idle,
    loading,
    syncing,
    live,
    failed,
};
QUILLORA_ENUM_NAMES(ChatListPhase,
                    {ChatListPhase::idle, "idle"},
                    {ChatListPhase::loading, "loading"},
                    {ChatListPhase::syncing, "syncing"},
                    {ChatListPhase::live, "live"},
                    {ChatListPhase::failed, "failed"});

} // namespace quillora
