/*
 * Folds line endings before hashing, so a script saved with CR LF, CR or LF gives one and the same
 * hash; GLib computes the digest and its Base64 form.
 */
#include "script_hash.h"

#include <glib.h>

#include <array>

namespace quorvel::assets {

std::string normalize_line_endings(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // Steps over the LF of a pair so that it adds no second break: "a\r\r\nb" becomes "a\n\nb".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string script_hash(std::string_view text) {
  std::string normalized = normalize_line_endings(text);
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(normalized.data()),
                    static_cast<gssize>(normalized.size()));
  std::array<guint8, 32> digest{};
  // Goes in as the buffer's capacity and comes back as the bytes written.
  gsize length = digest.size();
  g_checksum_get_digest(checksum, digest.data(), &length);
  g_checksum_free(checksum);
  gchar* base64 = g_base64_encode(digest.data(), length);
  std::string hash = "'sha256-" + std::string(base64) + "'";
  g_free(base64);
  return hash;
}

}  // namespace quorvel::assets
