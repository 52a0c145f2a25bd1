// The content-security policy of the web UI, and the form in which pages are served with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::config {

struct PolicyDirective {
  std::string name;
  std::vector<std::string> sources;
};

using ContentPolicy = std::vector<PolicyDirective>;

// The shell's own origins that the policy names.
inline constexpr std::string_view kIpcOrigin = "http://ipc.localhost";
inline constexpr std::string_view kAssetOrigin = "http://asset.localhost";

// The six directives in their order.
ContentPolicy content_security_policy();

// "NAME SOURCE SOURCE; NAME SOURCE ..." in directive order.
std::string policy_text(const ContentPolicy& policy);

// The policy as a page is served with it: `script_hashes` appended to the sources of
// "script-src" (a directive is added when the policy has none).
std::string policy_header_for_page(const ContentPolicy& policy,
                                   const std::vector<std::string>& script_hashes);

}  // namespace quorvel::config
