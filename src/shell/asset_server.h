// Serving the compiled-in web UI under quorvel://localhost/.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/app_context.h"

namespace quorvel::shell {

struct AssetResponse {
  int status = 200;
  std::string reason = "OK";
  std::string content_type;
  std::string body;
  std::string content_security_policy;  // set on HTML pages
};

// Brotli-decompresses one file of the table; false when the stream is corrupt or its size
// differs from the one recorded.
bool decompress_asset(const config::AssetFile& file, std::string& out);

// The response for a request path ("/" means "/index.html"); 404 for an unknown path.
AssetResponse serve_asset(const config::AppContext& context, std::string_view path);

}  // namespace quorvel::shell
