/*
 * Renders one paragraph of inline spans as HTML with the theme's colours. The templates are
 * compiled at build time, and the paragraph is split around its content slot so that
 * append_inline_spans can write each span straight into the output through append_span. Text spans
 * may be cut further at keywords; the other kinds fill one template each. inline_spans_size
 * repeats the same choices to add up lengths, so a change to what a span writes must be made in
 * both places.
 */
#include <string>

#include "text/text.h"
#include "theme/template_parts.h"
#include "theme/templates.h"

namespace quorvel::theme {
namespace {

constexpr std::string_view kParagraph =
    R"html(<p style="margin:0 0 18px;font-size:{0}px;line-height:1.9;color:{1};">{2}</p>)html";
constexpr std::string_view kBoldSpan =
    R"html(<span leaf="" style="color:{0};font-weight:700;">{1}</span>)html";
constexpr std::string_view kCodeSpan =
    R"html(<span style="background:#F1F5F9;color:{0};padding:1px 6px;border-radius:4px;font-family:'SF Mono',Consolas,Monaco,monospace;font-size:14px;">{1}</span>)html";
// The gradient is transparent down to 60% of the height, so the colour fills only the lower 40%,
// like a marker stroke.
constexpr std::string_view kHighlightSpan =
    R"html(<span leaf="" style="background:linear-gradient(transparent 60%, {0} 60%);font-weight:600;">{1}</span>)html";
// append_styled_leaf writes this same markup by hand for keywords; keep the two alike so that
// Underline spans and emphasised keywords look the same.
constexpr std::string_view kStyledLeafSpan = R"html(<span leaf="" style="{0}">{1}</span>)html";
constexpr std::string_view kMarkSpan =
    R"html(<span leaf="" style="border-bottom:2px solid {0};background:{1};">{2}</span>)html";

// The spans go straight into the paragraph's {2} slot.
constexpr auto kParagraphOpen = compile_template(slot_prefix(kParagraph, "{2}"), 2);
constexpr std::string_view kParagraphClose = slot_suffix(kParagraph, "{2}");
// The number passed with each template is its count of slots, so a template that gains a slot
// needs a new number here and another argument in append_span.
constexpr auto kBold = compile_template(kBoldSpan, 2);
constexpr auto kCode = compile_template(kCodeSpan, 2);
constexpr auto kHighlight = compile_template(kHighlightSpan, 2);
constexpr auto kStyledLeaf = compile_template(kStyledLeafSpan, 2);
constexpr auto kMark = compile_template(kMarkSpan, 3);

using markdown::Inline;
using markdown::InlineKind;

// The style goes out as it is and only the text is escaped, so style must be valid inside a
// double-quoted attribute.
void append_styled_leaf(std::string& out, std::string_view style, std::string_view text) {
  out.append("<span leaf=\"\" style=\"");
  out.append(style);
  out.append("\">");
  append_escaped(out, text);
  out.append("</span>");
}

// The text between the last keyword and `end`, as a run with an empty style attribute.
void flush_leaf_run(std::string& out, std::string_view text, std::size_t begin, std::size_t end) {
  // An empty stretch writes nothing, which avoids empty spans when a keyword starts or ends the
  // text or two keywords touch.
  if (end > begin) append_styled_leaf(out, "", text.substr(begin, end - begin));
}

// A Text span with keyword emphasis: every occurrence of the longest keyword at each
// position is underlined; the text between keywords goes out as plain runs.
void append_emphasised_text(std::string& out, const ThemeStrings& theme, const KeywordSet& keywords,
                            KeywordScratch& scratch, std::string_view text) {
  // Replaces whatever scratch.starts held, so one scratch can serve span after span. The starts
  // are byte positions in rising order and do not overlap, which the slicing below relies on.
  emphasised_keywords(keywords, text, scratch.starts);
  std::size_t pending_from = 0;
  for (const KeywordStart& k : scratch.starts) {
    // With a keyword of 3 bytes at position 2 in a text of 7, bytes 0 to 1 go out plain, 2 to 4
    // underlined, and the flush after the loop writes 5 to 6.
    flush_leaf_run(out, text, pending_from, k.pos);
    append_styled_leaf(out, theme.underline_css, text.substr(k.pos, k.length));
    pending_from = k.pos + k.length;
  }
  flush_leaf_run(out, text, pending_from, text.size());
}

void append_span(std::string& out, const ThemeStrings& theme, const KeywordSet& keywords,
                 KeywordScratch& scratch, const Inline& span) {
  // Arguments are listed in slot order, {0} first. Theme values are passed as plain and span text
  // as escaped; passing span text as plain would let its < and & through as markup.
  switch (span.kind) {
    case InlineKind::Text:
      // active is set when the caller's keyword list is not empty, even if no keyword occurs in
      // this text. Such a text still goes out with an empty style attribute, unlike the run from
      // append_leaf_run.
      if (keywords.active) {
        append_emphasised_text(out, theme, keywords, scratch, span.text);
      } else {
        append_leaf_run(out, span.text);
      }
      break;
    case InlineKind::Bold:
      append_parts(out, kBold, {plain(theme.primary), escaped(span.text)});
      break;
    case InlineKind::Code:
      append_parts(out, kCode, {plain(theme.primary), escaped(span.text)});
      break;
    case InlineKind::Highlight:
      append_parts(out, kHighlight, {plain(theme.light_tag), escaped(span.text)});
      break;
    case InlineKind::Underline:
      append_parts(out, kStyledLeaf, {plain(theme.underline_css), escaped(span.text)});
      break;
    case InlineKind::Mark:
      append_parts(out, kMark,
                   {plain(theme.rule_color), plain(theme.light_bg), escaped(span.text)});
      break;
  }
}

// Adds up the fixed text of a template; the caller adds the lengths of the arguments.
std::size_t literal_size(const CompiledTemplate& t) {
  std::size_t size = 0;
  for (std::size_t i = 0; i < t.count; ++i) size += t.parts[i].literal.size();
  return size;
}

constexpr std::size_t kLeafRunSize = std::string_view("<span leaf=\"\"></span>").size();

}  // namespace

// Adds up the length of a paragraph written without keyword emphasis. Emphasis adds style
// attributes and splits text into more spans, so with active keywords the real output can be
// longer; do not use this as an upper limit.
std::size_t inline_spans_size(const ThemeStrings& theme, const std::vector<Inline>& spans) {
  std::size_t size = literal_size(kParagraphOpen) + theme.body_font_size.size() +
                     theme.body_color.size() + kParagraphClose.size();
  for (const Inline& span : spans) {
    size += escaped_size(span.text);
    // The theme values added in each case must be the ones append_span passes for that kind.
    // Changes to a template's fixed text are picked up by literal_size, but a new argument must be
    // added by hand.
    switch (span.kind) {
      case InlineKind::Text: size += kLeafRunSize; break;
      case InlineKind::Bold: size += literal_size(kBold) + theme.primary.size(); break;
      case InlineKind::Code: size += literal_size(kCode) + theme.primary.size(); break;
      case InlineKind::Highlight: size += literal_size(kHighlight) + theme.light_tag.size(); break;
      case InlineKind::Underline:
        size += literal_size(kStyledLeaf) + theme.underline_css.size();
        break;
      case InlineKind::Mark:
        size += literal_size(kMark) + theme.rule_color.size() + theme.light_bg.size();
        break;
    }
  }
  return size;
}

// Appends to out without clearing it. An empty span list still gives an empty paragraph.
void append_inline_spans(std::string& out, const ThemeStrings& theme,
                         const std::vector<Inline>& spans, const KeywordSet& keywords,
                         KeywordScratch& scratch) {
  append_parts(out, kParagraphOpen, {plain(theme.body_font_size), plain(theme.body_color)});
  for (const Inline& span : spans) append_span(out, theme, keywords, scratch, span);
  out.append(kParagraphClose);
}

std::string render_inline_spans(const Theme& theme, const std::vector<Inline>& spans,
                                const KeywordMatcher& keywords) {
  std::size_t text_size = 0;
  for (const Inline& span : spans) text_size += span.text.size();
  std::string out;
  // Only an estimate, with a quarter of the text for entities and 96 bytes of markup per span; out
  // grows if that falls short. For 400 bytes in 3 spans it is 400 + 100 + 288 plus the paragraph
  // template.
  out.reserve(kParagraph.size() + text_size + text_size / 4 + spans.size() * 96);
  KeywordScratch scratch;
  // keyword_set keeps a pointer to the matcher, not a copy, so the set must not outlive keywords.
  append_inline_spans(out, theme_strings(theme), spans, keyword_set(keywords), scratch);
  return out;
}

std::string render_inline_spans(const Theme& theme, const std::vector<Inline>& spans,
                                const std::vector<std::string>& keywords) {
  // The temporary matcher lives until the inner call returns, so the pointer taken there stays
  // valid. The automaton is built anew on each call; the overload above takes one already built.
  return render_inline_spans(theme, spans, build_keyword_matcher(keywords));
}

}  // namespace quorvel::theme
