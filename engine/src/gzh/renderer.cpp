/*
 * Turns Markdown into one styled HTML section and validates the result. render_gzh resolves the
 * theme, parses the text and prepares keywords, then appends title, contents, blocks and closing
 * to a single output string. Paragraph emphasis depends on the keyword mode: a fixed set for Ai, a
 * set found per paragraph for Auto, none for Off. The text buffers and scratch objects are shared
 * by the blocks, so views into them last only until the next use. Outside text has to be sanitized
 * before it is appended, because the final check assumes well-formed UTF-8.
 */
#include "gzh/renderer.h"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <variant>

#include "gzh/auto_keywords.h"
#include "gzh/fullwidth_punct.h"
#include "gzh/heading_badge.h"
#include "gzh/validator.h"
#include "markdown/parser.h"
#include "text/text.h"
#include "theme/keyword_matcher.h"
#include "theme/templates.h"
#include "theme/variant_look.h"

namespace quorvel::gzh {
namespace {

using markdown::Block;

// An empty or unknown id falls back to the first built-in theme. An override replaces the record
// but not style_variant, so the layout stays that of the resolved theme.
theme::Theme resolve_theme(const RenderOptions& options) {
  std::optional<theme::Theme> found;
  if (!options.theme_id.empty()) found = theme::find_theme(options.theme_id);
  theme::Theme t = found ? std::move(*found) : theme::builtin_themes().front();
  if (options.theme_override) {
    theme::ThemeMeta meta = *options.theme_override;
    // Id and name must leave t.meta before it is overwritten below.
    meta.id = std::move(t.meta.id);
    meta.name = std::move(t.meta.name);
    for (std::string* s :
         {&meta.primary, &meta.light_bg, &meta.light_tag, &meta.dark_text, &meta.title_color,
          &meta.body_color, &meta.rule_color, &meta.underline_css}) {
      *s = text::sanitize_utf8(*s);
    }
    t.meta = std::move(meta);
  }
  return t;
}

std::vector<std::string> sanitized(const std::vector<std::string>& list) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (const std::string& s : list) out.push_back(text::sanitize_utf8(s));
  return out;
}

// Scans the blocks for level-2 headings; fewer than three give a shorter list and none an empty
// one, for which render_gzh leaves the contents out.
std::vector<std::string> collect_toc_headings(const markdown::ParsedDocument& doc) {
  std::vector<std::string> out;
  for (const Block& b : doc.blocks) {
    if (const auto* h = std::get_if<markdown::Heading>(&b); h != nullptr && h->level == 2) {
      out.push_back(h->text);
      if (out.size() == 3) break;  // the table of contents shows the first three
    }
  }
  return out;
}

void append_outer_open(std::string& out, const theme::Theme& t) {
  const theme::VariantLook& look = theme::variant_look(t.style_variant);
  const bool serif = look.serif;
  const std::string_view background =
      look.tinted ? std::string_view(t.meta.light_bg) : "transparent";
  out += "<section style=\"font-family:";
  out += serif ? "Georgia,'Songti SC','SimSun',serif"
               : "-apple-system,'PingFang SC','Microsoft YaHei',sans-serif";
  out += ";background:";
  theme::append_escaped(out, background);
  out += ";padding:";
  // Padding follows the color value, not the tinted flag: a tinted theme whose light_bg is
  // `transparent` also gets 0.
  out += background == "transparent" ? "0" : "24px 18px";
  out += ";\">";
}

// A close guess of the HTML size, so that the output buffer rarely has to grow (a grown buffer
// is copied and its memory touched anew): paragraphs are counted exactly as they are without
// keyword emphasis, which gets an eighth on top; other fragments get about their template size
// and their escaped text.
std::size_t estimated_html_size(const markdown::ParsedDocument& doc, const theme::ThemeStrings& ts,
                                bool keywords) {
  std::size_t size = 4096;
  if (doc.title) size += 512 + 2 * doc.title->size();
  std::size_t paragraphs = 0;
  for (const Block& block : doc.blocks) {
    // A block kind without a branch fails to compile here and in render_gzh, so a new kind needs
    // both.
    std::visit(
        [&](const auto& b) {
          using B = std::decay_t<decltype(b)>;
          if constexpr (std::is_same_v<B, markdown::Paragraph>) {
            paragraphs += theme::inline_spans_size(ts, b.spans);
          } else if constexpr (std::is_same_v<B, markdown::Tags>) {
            size += theme::inline_spans_size(ts, b.spans);
          } else if constexpr (std::is_same_v<B, markdown::Code>) {
            const auto lines =
                static_cast<std::size_t>(std::count(b.code.begin(), b.code.end(), '\n'));
            // Code with 2 newlines has 3 lines, so it adds 1100 + 3 * 160 = 1580 bytes plus its
            // escaped text.
            size += 1100 + theme::escaped_size(b.code) + (lines + 1) * 160;
          } else if constexpr (std::is_same_v<B, markdown::Image>) {
            size += 800 + theme::escaped_size(b.src) + theme::escaped_size(b.alt);
          } else if constexpr (std::is_same_v<B, markdown::List>) {
            size += 64;
            for (const auto& item : b.items) size += 200 + theme::escaped_size(item);
          } else if constexpr (std::is_same_v<B, markdown::Table>) {
            size += 128;
            for (const auto& cell : b.header) size += 200 + theme::escaped_size(cell);
            for (const auto& row : b.rows) {
              size += 40;
              for (const auto& cell : row) size += 200 + theme::escaped_size(cell);
            }
          } else if constexpr (std::is_same_v<B, markdown::Rule>) {
            size += 200;
          } else if constexpr (std::is_same_v<B, markdown::Lead> ||
                               std::is_same_v<B, markdown::Heading> ||
                               std::is_same_v<B, markdown::Quote>) {
            // Full-width punctuation takes three bytes where its half-width form took one.
            size += 600 + theme::escaped_size(b.text) + b.text.size() / 2;
          } else {
            static_assert(markdown::always_false<B>,
                          "estimated_html_size: block kind without a case");
          }
        },
        block);
  }
  // With 8000 bytes of paragraphs, keywords add 1000, giving size + 9000. A wrong guess costs time
  // or memory, not correctness, since the string still grows.
  return size + paragraphs + (keywords ? paragraphs / 8 : 0);
}

}  // namespace

GzhRenderResult render_gzh(std::string_view markdown_text, const RenderOptions& options) {
  const theme::Theme t = resolve_theme(options);
  const theme::ThemeStrings ts = theme::theme_strings(t);
  const bool punct = options.fullwidth_punct;
  const markdown::ParsedDocument doc = markdown::parse_markdown(markdown_text);
  const std::vector<std::string> toc_headings = collect_toc_headings(doc);

  const theme::KeywordSet no_keywords;
  // The sanitized copies live to the end of the function because string views into them are passed
  // on below.
  const std::vector<std::string> ai_list = options.keyword_mode == KeywordMode::Ai
                                               ? sanitized(options.ai_keywords)
                                               : std::vector<std::string>{};
  // Declared out here so that the matcher outlives the keyword set made from it, which paragraphs
  // use throughout the block loop.
  theme::KeywordMatcher ai_matcher;
  theme::KeywordSet ai_keywords;
  if (options.keyword_mode == KeywordMode::Ai) {
    // A list that does not qualify for the short form comes back as an empty optional and gets the
    // full matcher instead.
    std::optional<theme::KeywordSet> short_set =
        theme::short_keyword_set(std::vector<std::string_view>(ai_list.begin(), ai_list.end()));
    if (short_set) {
      ai_keywords = std::move(*short_set);
    } else {
      ai_matcher = theme::build_keyword_matcher(ai_list);
      ai_keywords = theme::keyword_set(ai_matcher);
    }
  }
  theme::KeywordScratch scratch;
  AutoKeywordScratch auto_scratch;
  std::string joined;

  GzhRenderResult result;
  std::string& out = result.html;
  out.reserve(estimated_html_size(doc, ts, options.keyword_mode != KeywordMode::Off));
  append_outer_open(out, t);
  std::string fullwidth;
  // The returned view points into `fullwidth` and goes stale at the next call, so each result is
  // used up by one append before another is made. With the option off it is the input itself.
  auto punctuated = [&](std::string_view text) -> std::string_view {
    if (!punct) return text;
    fullwidth.clear();
    append_fullwidth_punct(fullwidth, text);
    return fullwidth;
  };
  if (doc.title) theme::append_title(out, ts, punctuated(*doc.title));
  if (options.toc && !toc_headings.empty()) theme::append_toc(out, ts, toc_headings);

  // Starts at 0 for each render; heading_badge advances it before use, so the first numbered
  // heading is `01`.
  std::uint64_t counter = 0;
  for (const Block& block : doc.blocks) {
    std::visit(
        [&](const auto& b) {
          using B = std::decay_t<decltype(b)>;
          if constexpr (std::is_same_v<B, markdown::Lead>) {
            theme::append_lead_box(out, ts, punctuated(b.text));
          } else if constexpr (std::is_same_v<B, markdown::Heading>) {
            if (b.level == 2) {
              // Call this once per heading, as it can advance the counter; it reads the heading
              // text before punctuation is widened.
              const HeadingBadge badge = heading_badge(b.text, options.auto_number, counter);
              theme::append_h2(out, ts, badge.number, badge.label, punctuated(b.text));
            } else {
              // Every level other than 2 is drawn as a level-3 heading.
              theme::append_h3(out, ts, punctuated(b.text));
            }
          } else if constexpr (std::is_same_v<B, markdown::Paragraph>) {
            switch (options.keyword_mode) {
              case KeywordMode::Off:
                theme::append_inline_spans(out, ts, b.spans, no_keywords, scratch);
                break;
              case KeywordMode::Ai:
                theme::append_inline_spans(out, ts, b.spans, ai_keywords, scratch);
                break;
              case KeywordMode::Auto: {
                // Spans are joined so that a run of characters split by inline formatting is still
                // seen whole. `found` views this buffer, which must stay unchanged until the spans
                // are appended.
                joined.clear();
                for (const auto& span : b.spans) joined += span.text;
                const std::vector<std::string_view>& found = auto_keywords_of(joined, auto_scratch);
                // At most three keywords of at most five characters: a short list.
                if (const std::optional<theme::KeywordSet> set = theme::short_keyword_set(found)) {
                  theme::append_inline_spans(out, ts, b.spans, *set, scratch);
                } else {
                  // The matcher is a named local so that it lives through the append call.
                  const theme::KeywordMatcher matcher = theme::build_keyword_matcher(
                      std::vector<std::string>(found.begin(), found.end()));
                  theme::append_inline_spans(out, ts, b.spans, theme::keyword_set(matcher),
                                             scratch);
                }
                break;
              }
            }
          } else if constexpr (std::is_same_v<B, markdown::Tags>) {
            // Tags get no keyword emphasis in any mode.
            theme::append_inline_spans(out, ts, b.spans, no_keywords, scratch);
          } else if constexpr (std::is_same_v<B, markdown::Quote>) {
            theme::append_quote(out, ts, punctuated(b.text));
          } else if constexpr (std::is_same_v<B, markdown::Code>) {
            // Code is passed on without widening its punctuation, which would change what it
            // means.
            theme::append_code_block(out, b.lang, b.code);
          } else if constexpr (std::is_same_v<B, markdown::Image>) {
            theme::append_image(out, ts, b.alt, b.src, b.gif);
          } else if constexpr (std::is_same_v<B, markdown::List>) {
            theme::append_list(out, ts, b.ordered, b.items);
          } else if constexpr (std::is_same_v<B, markdown::Table>) {
            theme::append_table(out, ts, b.header, b.rows);
          } else if constexpr (std::is_same_v<B, markdown::Rule>) {
            theme::append_rule(out, ts);
          } else {
            static_assert(markdown::always_false<B>, "render_gzh: block kind without a case");
          }
        },
        block);
  }
  // Author and bio are raw option text until this point and must be sanitized before the validator
  // that presumes well-formed input.
  theme::append_closing(out, ts, text::sanitize_utf8(options.author),
                        text::sanitize_utf8(options.bio));
  // Closes the section from append_outer_open before validation, so the check sees the complete
  // article.
  out += "</section>";

  // The HTML is well-formed UTF-8: every text in it was sanitized on the way in.
  ValidationReport report = validate_well_formed_gzh_html(out);
  result.errors = std::move(report.errors);
  result.warnings = std::move(report.warnings);
  result.leaf_count = report.leaf_count;
  return result;
}

}  // namespace quorvel::gzh
