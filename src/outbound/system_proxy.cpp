#include "outbound/system_proxy.h"

#include <gio/gio.h>

#include <string_view>

namespace quorvel::outbound {

std::string system_proxy_for(const std::string& url) {
  GError* error = nullptr;
  gchar** proxies =
      g_proxy_resolver_lookup(g_proxy_resolver_get_default(), url.c_str(), nullptr, &error);
  g_clear_error(&error);
  std::string chosen;
  if (proxies != nullptr && proxies[0] != nullptr) {
    const std::string_view first = proxies[0];
    // GIO's "socks" is version 5; host names then resolve at the proxy, as GIO's own do.
    if (first.starts_with("socks://")) {
      chosen = "socks5h://" + std::string(first.substr(8));
    } else {
      for (std::string_view scheme :
           {"http://", "https://", "socks4://", "socks4a://", "socks5://", "socks5h://"}) {
        if (first.starts_with(scheme)) chosen = std::string(first);
      }
    }
  }
  g_strfreev(proxies);
  return chosen;
}

}  // namespace quorvel::outbound
