// Who the application is: fixed at build time.
#pragma once

#include <string_view>

namespace quorvel::config {

inline constexpr std::string_view kProductName = "Quorvel";
inline constexpr std::string_view kVersionText = "0.1.1";
inline constexpr std::string_view kIdentifier = "com.quorvel.app";
inline constexpr std::string_view kPackageName = "quorvel";
inline constexpr std::string_view kAuthors = "Quorvel contributors";
inline constexpr std::string_view kDescription = "Quorvel — 公众号排版与社交卡片的桌面生产工具";

// The application's own origin; every page of the web UI is served from it.
inline constexpr std::string_view kAppScheme = "quorvel";
inline constexpr std::string_view kAppOrigin = "quorvel://localhost";
inline constexpr std::string_view kStartPage = "index.html";

}  // namespace quorvel::config
