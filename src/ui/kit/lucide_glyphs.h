#pragma once
// Code points of the Lucide icon font (lucide-static, pinned in package.json) that the kit and
// the screens draw. QML draws them with `Icon { glyph: 0xE1B2 }`.

namespace quillora::glyph {

inline constexpr int kInfo = 0xE0F9;          // info
inline constexpr int kCircleCheck = 0xE226;   // circle-check
inline constexpr int kTriangleAlert = 0xE193; // triangle-alert
inline constexpr int kCircleAlert = 0xE077;   // circle-alert
inline constexpr int kClose = 0xE1B2;         // x
inline constexpr int kSearch = 0xE151;        // search
inline constexpr int kCheck = 0xE06C;         // check
inline constexpr int kArrowLeft = 0xE048;     // arrow-left
inline constexpr int kReply = 0xE22A;         // reply
inline constexpr int kForward = 0xE229;       // forward
inline constexpr int kSettings = 0xE154;      // settings
inline constexpr int kTrash = 0xE18E;         // trash-2
inline constexpr int kPlus = 0xE13D;          // plus
inline constexpr int kPaperclip = 0xE12D;     // paperclip
inline constexpr int kCopy = 0xE09E;          // copy
inline constexpr int kPencil = 0xE1F9;        // pencil
inline constexpr int kRefresh = 0xE145;       // refresh-cw
inline constexpr int kMoreVertical = 0xE0B7;  // ellipsis-vertical

} // namespace quillora::glyph
