// AppContext: everything fixed at build time that the shell is handed at start-up.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "configuration.h"
#include "frontend_assets.h"
#include "permission_manifests.h"
#include "permission_table.h"
#include "semver.h"
#include "window_icon.h"

namespace quorvel::config {

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;
};

struct PermissionAuthority {
  PermissionManifests manifests;
  PermissionTable table;
};

struct AppContext {
  Configuration config;
  PackageInfo package_info;
  std::unique_ptr<const FrontendAssets> assets;
  WindowIcon default_window_icon;
  std::optional<WindowIcon> app_icon;  // none
  PermissionAuthority authority;
  Pattern pattern = Pattern::Brownfield;
};

// Builds the context from constants and the asset table; throws std::runtime_error when a
// fixed text (version, development address, window pattern, permission name) does not parse.
AppContext build_app_context(FrontendAssets assets);

}  // namespace quorvel::config
