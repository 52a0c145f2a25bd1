// HTML fragments of a WeChat article: every style inline, user text escaped and leaf-wrapped.
// Theme strings are written attribute-escaped, so an override cannot leave its attribute.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/document.h"
#include "theme/keyword_matcher.h"
#include "theme/theme.h"
#include "theme/variant_look.h"

namespace quorvel::theme {

// Replaces exactly " & < > with their entities.
std::string escape_html(std::string_view text);
void append_escaped(std::string& out, std::string_view text);

// <span leaf="">escaped text</span>
std::string leaf_run(std::string_view text);
void append_leaf_run(std::string& out, std::string_view text);

// Appends `tmpl` with each placeholder {N} replaced by args[N] (written as given).
// A brace that does not open a valid placeholder is copied unchanged.
void append_template(std::string& out, std::string_view tmpl,
                     std::initializer_list<std::string_view> args);

std::string render_title(const Theme& theme, std::string_view title);
std::string render_toc(const Theme& theme, const std::vector<std::string>& headings);
// `number` and `label` are the renderer's own texts and are written as they are.
std::string render_h2(const Theme& theme, std::string_view number, std::string_view label,
                      std::string_view text);
std::string render_h3(const Theme& theme, std::string_view text);
std::string render_inline_spans(const Theme& theme, const std::vector<markdown::Inline>& spans,
                                const std::vector<std::string>& keywords);
// The same with a matcher built once for many paragraphs.
std::string render_inline_spans(const Theme& theme, const std::vector<markdown::Inline>& spans,
                                const KeywordMatcher& keywords);
std::string render_lead_box(const Theme& theme, std::string_view text);
std::string render_quote(const Theme& theme, std::string_view text);
std::string render_code_block(const Theme& theme, std::string_view lang, std::string_view code);
std::string render_image(const Theme& theme, std::string_view alt, std::string_view src, bool gif);
std::string render_list(const Theme& theme, bool ordered, const std::vector<std::string>& items);
std::string render_table_header_cell(const Theme& theme, std::string_view cell);
std::string render_table_body_cell(const Theme& theme, std::string_view cell);
std::string render_table(const Theme& theme, const std::vector<std::string>& header,
                         const std::vector<std::vector<std::string>>& rows);
std::string render_rule(const Theme& theme);
std::string render_closing(const Theme& theme, std::string_view author, std::string_view bio);

// The theme values as they go into the fragments: colours attribute-escaped, sizes in decimal.
// Built once per render; the append_* functions below write the same fragments as the
// render_* functions straight into `out`.
struct ThemeStrings {
  VariantLook look;
  bool minimal = false;
  std::string primary;
  std::string light_bg;
  std::string light_tag;
  std::string dark_text;
  std::string title_color;
  std::string body_color;
  std::string rule_color;
  std::string underline_css;
  std::string h1_font_size;
  std::string h1_font_weight;
  std::string h2_font_size;
  std::string h2_font_weight;
  std::string h3_font_size;
  std::string h3_font_weight;
  std::string body_font_size;
  std::string list_font_size;
  std::string quote_font_size;
};

ThemeStrings theme_strings(const Theme& theme);

void append_title(std::string& out, const ThemeStrings& theme, std::string_view title);
void append_toc(std::string& out, const ThemeStrings& theme,
                const std::vector<std::string>& headings);
void append_h2(std::string& out, const ThemeStrings& theme, std::string_view number,
               std::string_view label, std::string_view text);
void append_h3(std::string& out, const ThemeStrings& theme, std::string_view text);
void append_lead_box(std::string& out, const ThemeStrings& theme, std::string_view text);
void append_quote(std::string& out, const ThemeStrings& theme, std::string_view text);
void append_code_block(std::string& out, std::string_view lang, std::string_view code);
void append_image(std::string& out, const ThemeStrings& theme, std::string_view alt,
                  std::string_view src, bool gif);
void append_list(std::string& out, const ThemeStrings& theme, bool ordered,
                 const std::vector<std::string>& items);
void append_table(std::string& out, const ThemeStrings& theme,
                  const std::vector<std::string>& header,
                  const std::vector<std::vector<std::string>>& rows);
void append_rule(std::string& out, const ThemeStrings& theme);
void append_closing(std::string& out, const ThemeStrings& theme, std::string_view author,
                    std::string_view bio);

// Size of escape_html(text).
std::size_t escaped_size(std::string_view text);

// Size of the paragraph append_inline_spans writes without keyword emphasis (emphasis adds
// runs on top of it).
std::size_t inline_spans_size(const ThemeStrings& theme,
                              const std::vector<markdown::Inline>& spans);

// Reusable buffers of the keyword emphasis, so that a render allocates them once.
struct KeywordScratch {
  std::vector<KeywordStart> starts;
};

// A paragraph of inline spans. `keywords` is either a matcher or a short list (see
// keyword_matcher.h); both give the same HTML as render_inline_spans with that list.
void append_inline_spans(std::string& out, const ThemeStrings& theme,
                         const std::vector<markdown::Inline>& spans, const KeywordSet& keywords,
                         KeywordScratch& scratch);

}  // namespace quorvel::theme
