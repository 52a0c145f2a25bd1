// quorvel-page-policy: prints the Content-Security-Policy that the shell serves with each HTML
// page of the embedded web UI, and the policy as it stands without script hashes, as one JSON
// object {"pages": {"/index.html": "default-src ...", ...}, "policy": "default-src ..."}.
// The browser suite's server sends these headers, so it tests the policy the program serves.
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "config/content_policy.h"
#include "shell/asset_server.h"
#include "shell/embedded_assets.h"

int main(int argc, char**) {
  if (argc != 1) {
    std::fputs("usage: quorvel-page-policy\n", stderr);
    return 2;
  }
  using namespace quorvel;
  const config::AppContext context = config::build_app_context(config::embedded_frontend_assets());
  nlohmann::json pages = nlohmann::json::object();
  for (const config::AssetFile& file : context.assets->files) {
    if (!file.mime_type.starts_with("text/html")) continue;
    const shell::AssetResponse page = shell::serve_asset(context, file.path);
    if (page.status != 200 || page.content_security_policy.empty()) {
      std::fprintf(stderr, "quorvel-page-policy: %.*s is served without a policy\n",
                   static_cast<int>(file.path.size()), file.path.data());
      return 1;
    }
    pages[std::string(file.path)] = page.content_security_policy;
  }
  const nlohmann::json out = {
      {"pages", pages},
      {"policy", config::policy_header_for_page(context.config.app.security.csp, {})}};
  std::puts(out.dump().c_str());
  return 0;
}
