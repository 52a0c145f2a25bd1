/*
 * Decides by the text of the URI alone whether a navigation stays in the view, goes to the system
 * browser or is refused. Whatever matches no rule falls through to refusal.
 */
#include "shell/navigation_policy.h"

#include <cctype>
#include <string>

#include "config/identity.h"

namespace quorvel::shell {
namespace {

std::string lower_scheme(std::string_view uri) {
  std::size_t colon = uri.find(':');
  if (colon == std::string_view::npos) return {};
  std::string scheme(uri.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

}  // namespace

bool is_app_url(std::string_view uri) {
  const std::string_view origin = config::kAppOrigin;
  if (!uri.starts_with(origin)) return false;
  std::string_view rest = uri.substr(origin.size());
  // The origin must end where the match ends; otherwise a longer host name that merely begins with
  // it would pass.
  return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
}

NavigationVerdict decide_navigation(std::string_view uri, NavigationKind kind, bool user_initiated,
                                    NavigationFrame frame) {
  std::string scheme = lower_scheme(uri);
  if (kind == NavigationKind::Navigation) {
    if (is_app_url(uri)) return NavigationVerdict::Allow;
    // Documents that the page's own frames create; never the window's own document.
    const bool frame_document = uri == "about:blank" || uri == "about:srcdoc" || scheme == "data" ||
                                (scheme == "blob" && is_app_url(uri.substr(scheme.size() + 1)));
    if (frame_document && frame != NavigationFrame::Main) return NavigationVerdict::Allow;
  }
  if (scheme == "https" && uri.size() > 8 && user_initiated)
    return NavigationVerdict::OpenExternally;
  return NavigationVerdict::Refuse;
}

}  // namespace quorvel::shell
