// What the web view may navigate to: the application's own origin and the documents that
// frames of its pages create; an https: link leaves for the system browser; nothing else.
#pragma once

#include <string_view>

namespace quorvel::shell {

enum class NavigationKind { Navigation, NewWindow };

enum class NavigationVerdict { Allow, OpenExternally, Refuse };

bool is_app_url(std::string_view uri);

// `user_initiated`: a link click or another action of the user.
NavigationVerdict decide_navigation(std::string_view uri, NavigationKind kind, bool user_initiated);

}  // namespace quorvel::shell
