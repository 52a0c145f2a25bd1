// parse_markdown + render_gzh on arbitrary bytes: the HTML is valid UTF-8 and the reported
// leaf count equals the number of leaf spans written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gzh/renderer.h"
#include "text/text.h"
#include "theme/theme.h"

namespace {

// The needle stops before the closing bracket, so spans with more attributes after leaf are
// counted too.
std::size_t count_leaf_spans(std::string_view html) {
  std::size_t n = 0;
  for (std::size_t pos = html.find("<span leaf=\"\""); pos != std::string_view::npos;
       pos = html.find("<span leaf=\"\"", pos + 1)) {
    ++n;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel;
  gzh::RenderOptions options;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (!input.empty()) {
    // The first byte picks the options and the rest is the Markdown; empty input runs with the
    // default options. The bits overlap: 0x45 gives keyword mode 2, full-width punctuation and a
    // table of contents on, numbering off, and theme 69 modulo the number of themes.
    const auto flags = static_cast<unsigned char>(input[0]);
    input.remove_prefix(1);
    const auto themes = theme::builtin_themes();
    options.theme_id = themes[flags % themes.size()].meta.id;
    options.keyword_mode = static_cast<gzh::KeywordMode>((flags >> 5) % 3);
    options.fullwidth_punct = flags & 0x01;
    options.auto_number = flags & 0x02;
    options.toc = flags & 0x04;
    options.author = "作者";
    options.ai_keywords = {"排版", "ab", "x", "关键词"};
  }
  const gzh::GzhRenderResult result = gzh::render_gzh(input, options);
  // Valid UTF-8 is recognised by the sanitiser leaving the text unchanged.
  if (text::sanitize_utf8(result.html) != result.html) std::abort();
  if (result.leaf_count != count_leaf_spans(result.html)) std::abort();
  if (result.warnings.size() > 2) std::abort();
  return 0;
}
