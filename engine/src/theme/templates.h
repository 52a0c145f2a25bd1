// HTML fragments of a WeChat article: every style inline, user text escaped and leaf-wrapped.
// Theme strings are written attribute-escaped, so an override cannot leave its attribute.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/document.h"
#include "theme/keyword_matcher.h"
#include "theme/theme.h"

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

}  // namespace quorvel::theme
