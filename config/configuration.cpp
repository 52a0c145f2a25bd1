/*
 * Fills the configuration record from constants and parses the two structured texts among them,
 * the version and the development address, throwing when either is malformed. The address parser
 * cuts off the scheme, then the authority, then the port at the authority's end, and returns
 * nothing at the first part that does not fit.
 */
#include "configuration.h"

#include <charconv>
#include <stdexcept>

#include "identity.h"

namespace quorvel::config {

std::optional<ParsedUrl> parse_fixed_url(const std::string& text) {
  std::size_t colon = text.find("://");
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  ParsedUrl url;
  url.scheme = text.substr(0, colon);
  for (char c : url.scheme) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) {
      return std::nullopt;
    }
  }
  std::string rest = text.substr(colon + 3);
  std::size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  // The path keeps its leading slash and also carries any query or fragment that follows it.
  url.path = slash == std::string::npos ? "/" : rest.substr(slash);
  std::size_t port = authority.rfind(':');
  if (port != std::string::npos) {
    std::string digits = authority.substr(port + 1);
    int value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that is not a digit, so the end check is what
    // refuses "80x". It also accepts a minus sign, hence the test for negative values. A colon
    // with nothing after it is refused too.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        value < 0 || value > 65535) {
      return std::nullopt;
    }
    url.port = value;
    authority.resize(port);
  }
  // Runs after the port is cut off, so ":80" alone fails as an empty host. User names and
  // bracketed IPv6 hosts are refused.
  if (authority.empty() || authority.find_first_of("@[] ") != std::string::npos)
    return std::nullopt;
  url.host = authority;
  return url;
}

Configuration build_configuration() {
  Configuration config;
  config.product_name = std::string(kProductName);
  std::optional<SemVer> version = parse_semver(kVersionText);
  if (!version) throw std::runtime_error("invalid version " + std::string(kVersionText));
  config.version = *version;
  config.identifier = std::string(kIdentifier);

  config.app.windows.push_back(main_window_settings());
  config.app.security.csp = content_security_policy();

  config.build.frontend_dist = "../dist";
  // Yields scheme "http", host "localhost", port 1420 and path "/".
  std::optional<ParsedUrl> dev_url = parse_fixed_url("http://localhost:1420/");
  if (!dev_url) throw std::runtime_error("invalid development server address");
  config.build.dev_url = *dev_url;

  config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.icns", "icons/icon.ico"};
  config.bundle.webview_install = {WebviewInstallMode::DownloadBootstrapper, true, std::nullopt};
  // These are positional, in the member order of WindowsResources; reordering that struct would
  // silently swap the texts.
  config.bundle.windows = {"quorvel",
                           std::string(kProductName),
                           std::string(kVersionText),
                           std::string(kProductName),
                           std::string(kVersionText),
                           1024 * 1024,
                           32512,
                           {32, 16, 24, 48, 64, 256}};
  return config;
}

}  // namespace quorvel::config
