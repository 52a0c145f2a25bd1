/*
 * Turns a request path into a complete response from the table of compressed files. The path
 * becomes a table key, the entry found is decompressed into the body, and an HTML page also gets a
 * policy header. Failures are ordinary responses too, with status 404 or 500.
 */
#include "shell/asset_server.h"

#include <brotli/decode.h>

#include "config/content_policy.h"

namespace quorvel::shell {

bool decompress_asset(const config::AssetFile& file, std::string& out) {
  out.assign(file.size, '\0');
  // Goes in as the room available and comes back as the bytes written. With 100 recorded, a stream
  // of 90 decodes but fails the comparison below, and one of 120 does not fit.
  size_t size = out.size();
  BrotliDecoderResult result =
      BrotliDecoderDecompress(file.compressed.size(), file.compressed.data(), &size,
                              reinterpret_cast<uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != file.size) {
    out.clear();
    return false;
  }
  return true;
}

AssetResponse serve_asset(const config::AppContext& context, std::string_view path) {
  AssetResponse response;
  std::string key = path.empty() || path == "/" ? "/index.html" : std::string(path);
  const config::AssetFile* file = config::find_asset(*context.assets, key);
  if (file == nullptr) {
    return {404, "Not Found", "text/plain; charset=utf-8", "not found: " + key, {}};
  }
  if (!decompress_asset(*file, response.body)) {
    return {500, "Internal Server Error", "text/plain; charset=utf-8", "corrupt asset: " + key, {}};
  }
  response.content_type = std::string(file->mime_type);
  if (response.content_type.starts_with("text/html")) {
    // The hashes shared by the whole table come first, then those of this page alone.
    std::vector<std::string> hashes(context.assets->script_hashes.begin(),
                                    context.assets->script_hashes.end());
    for (std::string_view hash : config::page_hashes(*context.assets, key))
      hashes.emplace_back(hash);
    response.content_security_policy =
        config::policy_header_for_page(context.config.app.security.csp, hashes);
  }
  return response;
}

}  // namespace quorvel::shell
