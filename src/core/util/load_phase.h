#pragma once
// Where the first read of a store's content stands: not started, running, done, or failed.
// Stores whose phase has exactly these states name it with an alias of their own.

#include "core/util/enum_names.h"

namespace quillora {

enum class LoadPhase {
    idle,
    loading,
    ready,
    failed,
};
QUILLORA_ENUM_NAMES(LoadPhase,
                    {LoadPhase::idle, "idle"},
                    {LoadPhase::loading, "loading"},
                    {LoadPhase::ready, "ready"},
                    {LoadPhase::failed, "failed"});

} // namespace quillora
