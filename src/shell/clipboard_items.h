// The article's two clipboard items and the bytes each clipboard target answers. Pure: the GTK
// side (clipboard_commands.cpp) only hands these bytes over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::shell {

struct ArticleClipboard {
  std::string html;  // the article HTML itself
  std::string text;  // its text content
};

inline constexpr std::string_view kHtmlTarget = "text/html";
inline constexpr std::string_view kExactTextTargets[] = {"text/plain;charset=utf-8", "UTF8_STRING",
                                                         "text/plain"};
// The targets offered, in this order: the HTML, the UTF-8 text, then the legacy text encodings.
inline constexpr std::string_view kOfferedTargets[] = {
    kHtmlTarget,    "text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "STRING", "TEXT",
    "COMPOUND_TEXT"};

// The exact bytes for `target`: the HTML for "text/html", the text as UTF-8 for the text
// targets above (the bare "text/plain" included, which GTK would answer as ASCII escapes).
// Nothing for other targets; legacy text encodings are left to the toolkit.
std::optional<std::string_view> clipboard_bytes(const ArticleClipboard& items,
                                                std::string_view target);

}  // namespace quorvel::shell
