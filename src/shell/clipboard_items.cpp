/*
 * Finds the bytes for a clipboard target by its exact name, as a view that lasts only as long as
 * the caller's items.
 */
#include "shell/clipboard_items.h"

namespace quorvel::shell {

std::optional<std::string_view> clipboard_bytes(const ArticleClipboard& items,
                                                std::string_view target) {
  if (target == kHtmlTarget) return items.html;
  for (std::string_view text_target : kExactTextTargets) {
    if (target == text_target) return items.text;
  }
  return std::nullopt;
}

}  // namespace quorvel::shell
