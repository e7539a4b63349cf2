#pragma once
// The icons of the workspace screens (Lucide code points).

namespace quillora::glyph {

inline constexpr int kLink = 0xE102;          // link
inline constexpr int kLinkOff = 0xE104;       // link-2-off
inline constexpr int kShare = 0xE156;         // share-2
inline constexpr int kMail = 0xE10F;          // mail
inline constexpr int kUserPlus = 0xE1A2;      // user-plus
inline constexpr int kUsers = 0xE1A4;         // users
inline constexpr int kUserX = 0xE1A3;         // user-x
inline constexpr int kUserCheck = 0xE1A0;     // user-check
inline constexpr int kShieldCheck = 0xE1FF;   // shield-check
inline constexpr int kShieldOff = 0xE15A;     // shield-off
inline constexpr int kLogOut = 0xE10E;        // log-out
inline constexpr int kBuilding = 0xE290;      // building-2
inline constexpr int kSearchX = 0xE4AD;       // search-x
inline constexpr int kCloudOff = 0xE08D;      // cloud-off
inline constexpr int kTicket = 0xE20F;        // ticket
inline constexpr int kLock = 0xE10B;          // lock

} // namespace quillora::glyph
