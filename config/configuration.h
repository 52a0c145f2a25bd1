// The configuration record: identity, the window list, security, build and bundle settings.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content_policy.h"
#include "semver.h"
#include "window_settings.h"

namespace quorvel::config {

struct AssetProtocol {
  bool enabled = false;
  std::vector<std::string> scope;  // empty
};

enum class Pattern { Brownfield, Isolation };

struct SecuritySettings {
  ContentPolicy csp;
  std::optional<ContentPolicy> dev_csp;  // none
  bool freeze_prototype = false;
  AssetProtocol asset_protocol;
  Pattern pattern = Pattern::Brownfield;
  std::vector<std::string> capabilities;                      // none written inline
  std::optional<std::map<std::string, std::string>> headers;  // none
};

struct AppSettings {
  std::vector<WindowSettings> windows;
  SecuritySettings security;
  bool tray_icon = false;
  bool macos_private_api = false;
  bool with_global_api = false;
};

struct ParsedUrl {
  std::string scheme;
  std::string host;
  int port = -1;
  std::string path;
};

struct BuildSettings {
  std::string frontend_dist;  // relative to the back end's source folder
  ParsedUrl dev_url;          // parsed and kept; the program never contacts it
};

enum class WebviewInstallMode {
  DownloadBootstrapper,
  EmbedBootstrapper,
  OfflineInstaller,
  FixedRuntime,
  Skip
};

struct WebviewInstall {
  WebviewInstallMode mode = WebviewInstallMode::DownloadBootstrapper;
  bool silent = true;
  std::optional<std::string> fixed_runtime_path;  // only for FixedRuntime
};

struct WindowsResources {
  std::string company_name;
  std::string file_description;
  std::string file_version;
  std::string product_name;
  std::string product_version;
  unsigned main_stack_reserve = 0;  // bytes
  int icon_resource_id = 0;
  std::vector<int> icon_sizes;  // order of the icon group
};

struct BundleSettings {
  std::vector<std::string> icons;
  WebviewInstall webview_install;
  WindowsResources windows;
};

struct Configuration {
  std::string product_name;
  SemVer version;
  std::string identifier;
  std::optional<std::string> main_binary_name;  // none: the shell's default
  AppSettings app;
  BuildSettings build;
  BundleSettings bundle;
  std::map<std::string, std::string> plugins;  // empty
};

// Builds the configuration; throws std::runtime_error when a fixed text does not parse.
Configuration build_configuration();

// Strict parse of an absolute "scheme://host[:port]/path" address.
std::optional<ParsedUrl> parse_fixed_url(const std::string& text);

}  // namespace quorvel::config
