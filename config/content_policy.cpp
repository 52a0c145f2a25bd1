/*
 * Builds the policy as an ordered list of directives and renders it as one line of text. The page
 * variant edits its own copy, so one base policy can serve pages with different script hashes.
 */
#include "content_policy.h"

namespace quorvel::config {

ContentPolicy content_security_policy() {
  return {
      {"default-src", {"'self'", "customprotocol:", "asset:"}},
      {"connect-src",
       {"'self'", "ipc:", std::string(kIpcOrigin), "http://127.0.0.1:*", "http://localhost:*",
        "https:"}},
      {"img-src", {"'self'", "asset:", std::string(kAssetOrigin), "data:", "blob:", "https:"}},
      {"font-src", {"'self'", "data:"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"script-src", {"'self'"}},
  };
}

std::string policy_text(const ContentPolicy& policy) {
  std::string text;
  for (const PolicyDirective& directive : policy) {
    if (!text.empty()) text += "; ";
    text += directive.name;
    for (const std::string& source : directive.sources) {
      text += ' ';
      text += source;
    }
  }
  return text;
}

std::string policy_header_for_page(const ContentPolicy& policy,
                                   const std::vector<std::string>& script_hashes) {
  ContentPolicy served = policy;
  PolicyDirective* scripts = nullptr;
  for (PolicyDirective& directive : served) {
    if (directive.name == "script-src") scripts = &directive;
  }
  // With no hashes no directive is added, since an empty "script-src" would block every script
  // instead of leaving them to "default-src". The pointer is taken after push_back, which may move
  // the elements.
  if (scripts == nullptr && !script_hashes.empty()) {
    served.push_back({"script-src", {}});
    scripts = &served.back();
  }
  // `scripts` can still be null here, but only when there are no hashes and the loop does not run.
  for (const std::string& hash : script_hashes) scripts->sources.push_back(hash);
  return policy_text(served);
}

}  // namespace quorvel::config
