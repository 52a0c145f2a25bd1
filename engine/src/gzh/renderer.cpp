#include "gzh/renderer.h"

#include <type_traits>
#include <variant>

#include "gzh/heading_badge.h"
#include "gzh/validator.h"
#include "markdown/parser.h"
#include "theme/keyword_matcher.h"
#include "theme/templates.h"
#include "text/text.h"

namespace quorvel::gzh {
namespace {

using markdown::Block;

theme::Theme resolve_theme(const RenderOptions& options) {
  std::optional<theme::Theme> found;
  if (!options.theme_id.empty()) found = theme::find_theme(options.theme_id);
  theme::Theme t = found ? std::move(*found) : theme::builtin_themes().front();
  if (options.theme_override) {
    theme::ThemeMeta meta = *options.theme_override;
    meta.id = std::move(t.meta.id);
    meta.name = std::move(t.meta.name);
    for (std::string* s : {&meta.primary, &meta.light_bg, &meta.light_tag, &meta.dark_text,
                           &meta.title_color, &meta.body_color, &meta.rule_color, &meta.underline_css}) {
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

std::vector<std::string> collect_toc_headings(const markdown::ParsedDocument& doc) {
  std::vector<std::string> out;
  for (const Block& b : doc.blocks) {
    if (const auto* h = std::get_if<markdown::Heading>(&b); h != nullptr && h->level == 2) {
      out.push_back(h->text);
    }
  }
  return out;
}

std::string joined_span_text(const std::vector<markdown::Inline>& spans) {
  std::string out;
  for (const auto& s : spans) out += s.text;
  return out;
}

void append_outer_section(std::string& out, const theme::Theme& t, std::string_view body) {
  const std::uint8_t v = t.style_variant;
  const bool serif = v == 8 || v == 9 || v == 14 || v == 15;
  const std::string_view background = v == 10 ? std::string_view(t.meta.light_bg) : "transparent";
  out += "<section style=\"font-family:";
  out += serif ? "Georgia,'Songti SC','SimSun',serif"
               : "-apple-system,'PingFang SC','Microsoft YaHei',sans-serif";
  out += ";background:";
  theme::append_escaped(out, background);
  out += ";padding:";
  out += background == "transparent" ? "0" : "24px 18px";
  out += ";\">";
  out += body;
  out += "</section>";
}

}  // namespace

GzhRenderResult render_gzh(std::string_view markdown_text, const RenderOptions& options) {
  const theme::Theme t = resolve_theme(options);
  const bool punct = options.fullwidth_punct;
  const markdown::ParsedDocument doc = markdown::parse_markdown(markdown_text);
  const std::vector<std::string> toc_headings = collect_toc_headings(doc);

  const theme::KeywordMatcher no_keywords = theme::build_keyword_matcher({});
  theme::KeywordMatcher ai_keywords;
  if (options.keyword_mode == KeywordMode::Ai) {
    ai_keywords = theme::build_keyword_matcher(sanitized(options.ai_keywords));
  }

  std::string body;
  body.reserve(markdown_text.size() * 6 + 4096);
  if (doc.title) body += theme::render_title(t, to_fullwidth_punct(*doc.title, punct));
  if (options.toc && !toc_headings.empty()) body += theme::render_toc(t, toc_headings);

  std::uint64_t counter = 0;
  for (const Block& block : doc.blocks) {
    std::visit(
        [&](const auto& b) {
          using B = std::decay_t<decltype(b)>;
          if constexpr (std::is_same_v<B, markdown::Lead>) {
            body += theme::render_lead_box(t, to_fullwidth_punct(b.text, punct));
          } else if constexpr (std::is_same_v<B, markdown::Heading>) {
            if (b.level == 2) {
              const HeadingBadge badge = heading_badge(b.text, options.auto_number, counter);
              body += theme::render_h2(t, badge.number, badge.label, to_fullwidth_punct(b.text, punct));
            } else {
              body += theme::render_h3(t, to_fullwidth_punct(b.text, punct));
            }
          } else if constexpr (std::is_same_v<B, markdown::Paragraph>) {
            switch (options.keyword_mode) {
              case KeywordMode::Off:
                body += theme::render_inline_spans(t, b.spans, no_keywords);
                break;
              case KeywordMode::Ai:
                body += theme::render_inline_spans(t, b.spans, ai_keywords);
                break;
              case KeywordMode::Auto:
                body += theme::render_inline_spans(t, b.spans, auto_keywords(joined_span_text(b.spans)));
                break;
            }
          } else if constexpr (std::is_same_v<B, markdown::Tags>) {
            body += theme::render_inline_spans(t, b.spans, no_keywords);
          } else if constexpr (std::is_same_v<B, markdown::Quote>) {
            body += theme::render_quote(t, to_fullwidth_punct(b.text, punct));
          } else if constexpr (std::is_same_v<B, markdown::Code>) {
            body += theme::render_code_block(t, b.lang, b.code);
          } else if constexpr (std::is_same_v<B, markdown::Image>) {
            body += theme::render_image(t, b.alt, b.src, b.gif);
          } else if constexpr (std::is_same_v<B, markdown::List>) {
            body += theme::render_list(t, b.ordered, b.items);
          } else if constexpr (std::is_same_v<B, markdown::Table>) {
            body += theme::render_table(t, b.header, b.rows);
          } else {
            body += theme::render_rule(t);
          }
        },
        block);
  }
  body += theme::render_closing(t, text::sanitize_utf8(options.author), text::sanitize_utf8(options.bio));

  GzhRenderResult result;
  result.html.reserve(body.size() + 160);
  append_outer_section(result.html, t, body);
  ValidationReport report = validate_gzh_html(result.html);
  result.errors = std::move(report.errors);
  result.warnings = std::move(report.warnings);
  result.leaf_count = report.leaf_count;
  return result;
}

}  // namespace quorvel::gzh
