// What the web view may navigate to: the application's own origin, and in subframes of its
// pages the documents that frames create; an https: link leaves for the system browser;
// nothing else.
#pragma once

#include <string_view>

namespace quorvel::shell {

enum class NavigationKind { Navigation, NewWindow };

// The frame that a navigation loads in. WebKitGTK's navigation decisions do not tell them
// apart (Either: allowed when some frame may load it, and checked again once the frame is
// known); its response decisions and the main frame's load events do.
enum class NavigationFrame { Main, Sub, Either };

enum class NavigationVerdict { Allow, OpenExternally, Refuse };

bool is_app_url(std::string_view uri);

// `user_initiated`: a link click or another action of the user.
NavigationVerdict decide_navigation(std::string_view uri, NavigationKind kind, bool user_initiated,
                                    NavigationFrame frame);

}  // namespace quorvel::shell
