#pragma once
// Display texts of sizes and durations.

#include "core/time/instant.h"

#include <QString>

namespace quillora {

// Bytes in the largest of Б, КБ, МБ, ГБ that leaves at least 1 (1024 per step): whole numbers
// without a division or from 100 on, otherwise one decimal with a comma and no trailing ",0".
// 512 Б, 1,5 КБ, 2 КБ, 150 КБ, 1024 ГБ.
QString readableByteSize(qint64 bytes);

// m:ss below one hour, h:mm:ss from one hour on (whole seconds): 1:05, 1:02:05.
QString readableDuration(Duration span);

} // namespace quillora
