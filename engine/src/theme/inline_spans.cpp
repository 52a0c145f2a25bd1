#include <string>

#include "text/text.h"
#include "theme/templates.h"

namespace quorvel::theme {
namespace {

constexpr std::string_view kParagraph =
    R"html(<p style="margin:0 0 18px;font-size:{0}px;line-height:1.9;color:{1};">{2}</p>)html";
constexpr std::string_view kBoldSpan =
    R"html(<span leaf="" style="color:{0};font-weight:700;">{1}</span>)html";
constexpr std::string_view kCodeSpan =
    R"html(<span style="background:#F1F5F9;color:{0};padding:1px 6px;border-radius:4px;font-family:'SF Mono',Consolas,Monaco,monospace;font-size:14px;">{1}</span>)html";
constexpr std::string_view kHighlightSpan =
    R"html(<span leaf="" style="background:linear-gradient(transparent 60%, {0} 60%);font-weight:600;">{1}</span>)html";
constexpr std::string_view kStyledLeafSpan =
    R"html(<span leaf="" style="{0}">{1}</span>)html";
constexpr std::string_view kMarkSpan =
    R"html(<span leaf="" style="border-bottom:2px solid {0};background:{1};">{2}</span>)html";

using markdown::Inline;
using markdown::InlineKind;

// Theme strings come from user overrides: they go into style attributes escaped.
std::string attr(std::string_view theme_value) { return escape_html(theme_value); }

// Per-paragraph theme values, escaped once.
struct SpanStyle {
  std::string primary;
  std::string light_tag;
  std::string light_bg;
  std::string rule_color;
  std::string underline_css;
};

void append_styled_leaf(std::string& out, std::string_view style, std::string_view text) {
  out.append("<span leaf=\"\" style=\"");
  out.append(style);
  out.append("\">");
  append_escaped(out, text);
  out.append("</span>");
}

// The text between the last keyword and `end`, as a run with an empty style attribute.
void flush_leaf_run(std::string& out, std::string_view text, std::size_t begin, std::size_t end) {
  if (end > begin) append_styled_leaf(out, "", text.substr(begin, end - begin));
}

// A Text span with keyword emphasis: every occurrence of the longest keyword at each
// position is underlined; the text between keywords goes out as plain runs.
void append_emphasised_text(std::string& out, const SpanStyle& style, const KeywordMatcher& matcher,
                            std::string_view text) {
  if (matcher.keywords.empty()) {
    flush_leaf_run(out, text, 0, text.size());
    return;
  }
  std::u32string chars;
  std::vector<std::size_t> offsets;  // byte offset of each character, plus the end
  chars.reserve(text.size());
  offsets.reserve(text.size() + 1);
  for (std::size_t pos = 0; pos < text.size();) {
    offsets.push_back(pos);
    chars.push_back(text::next_code_point(text, pos));
  }
  offsets.push_back(text.size());

  const std::vector<std::int32_t> starts = longest_keyword_starts(matcher, chars);
  std::size_t pending_from = 0;
  std::size_t i = 0;
  while (i < chars.size()) {
    const std::int32_t keyword = starts[i];
    if (keyword < 0) {
      ++i;
      continue;
    }
    const std::size_t length = matcher.keywords[static_cast<std::size_t>(keyword)].size();
    flush_leaf_run(out, text, pending_from, offsets[i]);
    append_styled_leaf(out, style.underline_css,
                       text.substr(offsets[i], offsets[i + length] - offsets[i]));
    i += length;
    pending_from = offsets[i];
  }
  flush_leaf_run(out, text, pending_from, text.size());
}

void append_span(std::string& out, const SpanStyle& style, const KeywordMatcher& matcher,
                 const Inline& span) {
  switch (span.kind) {
    case InlineKind::Text:
      if (matcher.active) {
        append_emphasised_text(out, style, matcher, span.text);
      } else {
        append_leaf_run(out, span.text);
      }
      break;
    case InlineKind::Bold:
      append_template(out, kBoldSpan, {style.primary, escape_html(span.text)});
      break;
    case InlineKind::Code:
      append_template(out, kCodeSpan, {style.primary, escape_html(span.text)});
      break;
    case InlineKind::Highlight:
      append_template(out, kHighlightSpan, {style.light_tag, escape_html(span.text)});
      break;
    case InlineKind::Underline:
      append_template(out, kStyledLeafSpan, {style.underline_css, escape_html(span.text)});
      break;
    case InlineKind::Mark:
      append_template(out, kMarkSpan, {style.rule_color, style.light_bg, escape_html(span.text)});
      break;
  }
}

}  // namespace

std::string render_inline_spans(const Theme& theme, const std::vector<Inline>& spans,
                                const KeywordMatcher& keywords) {
  const ThemeMeta& m = theme.meta;
  const SpanStyle style{attr(m.primary), attr(m.light_tag), attr(m.light_bg), attr(m.rule_color),
                        attr(m.underline_css)};
  std::size_t text_size = 0;
  for (const Inline& span : spans) text_size += span.text.size();
  // The spans go straight into the paragraph's {2} slot.
  constexpr std::size_t slot = kParagraph.find("{2}");
  std::string out;
  out.reserve(kParagraph.size() + text_size + text_size / 4 + spans.size() * 96);
  append_template(out, kParagraph.substr(0, slot),
                  {std::to_string(m.body_font_size), attr(m.body_color)});
  for (const Inline& span : spans) append_span(out, style, keywords, span);
  out.append(kParagraph.substr(slot + 3));
  return out;
}

std::string render_inline_spans(const Theme& theme, const std::vector<Inline>& spans,
                                const std::vector<std::string>& keywords) {
  return render_inline_spans(theme, spans, build_keyword_matcher(keywords));
}

}  // namespace quorvel::theme
