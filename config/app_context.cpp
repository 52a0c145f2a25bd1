/*
 * Assembles the start-up record in a single pass: the configuration first, then the package facts,
 * and finally the permission table, which is computed from the manifests already stored in the
 * same record.
 */
#include "app_context.h"

#include <stdexcept>

#include "identity.h"

namespace quorvel::config {

AppContext build_app_context(FrontendAssets assets) {
  AppContext context;
  context.config = build_configuration();
  context.assets = std::make_unique<const FrontendAssets>(assets);

  // build_configuration has parsed the same constant by now and throws first if it is malformed.
  std::optional<SemVer> version = parse_semver(kVersionText);
  if (!version) throw std::runtime_error("invalid package version " + std::string(kVersionText));
  context.package_info = {std::string(kProductName), *version, kAuthors, kDescription,
                          kPackageName};

  context.authority.manifests = framework_manifests();
  context.authority.table = build_permission_table(context.authority.manifests, main_capability());

  context.default_window_icon = default_window_icon();
  context.app_icon = std::nullopt;
  context.pattern = Pattern::Brownfield;
  return context;
}

}  // namespace quorvel::config
