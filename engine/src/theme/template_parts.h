// Fragment templates split into literal parts and placeholders at compile time, so that writing
// a fragment is a few appends. The reading is the one of append_template.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "theme/templates.h"

namespace quorvel::theme {

struct TemplatePart {
  std::string_view literal;
  int arg = -1;  // the placeholder that follows the literal, or -1
};

struct CompiledTemplate {
  std::array<TemplatePart, 12> parts{};
  std::size_t count = 0;
};

// `tmpl` read as append_template reads it with `arg_count` arguments.
constexpr CompiledTemplate compile_template(std::string_view tmpl, std::size_t arg_count) {
  CompiledTemplate t;
  std::size_t literal_from = 0;
  std::size_t i = 0;
  while (i < tmpl.size()) {
    const std::size_t open = tmpl.find('{', i);
    if (open == std::string_view::npos) break;
    std::size_t j = open + 1;
    std::size_t index = 0;
    while (j < tmpl.size() && tmpl[j] >= '0' && tmpl[j] <= '9' && j - open <= 4) {
      index = index * 10 + static_cast<std::size_t>(tmpl[j] - '0');
      ++j;
    }
    if (j > open + 1 && j < tmpl.size() && tmpl[j] == '}' && index < arg_count) {
      if (t.count == t.parts.size()) throw "too many placeholders";
      t.parts[t.count++] = {tmpl.substr(literal_from, open - literal_from),
                            static_cast<int>(index)};
      i = j + 1;
      literal_from = i;
    } else {
      i = open + 1;
    }
  }
  if (literal_from < tmpl.size()) {
    if (t.count == t.parts.size()) throw "too many placeholders";
    t.parts[t.count++] = {tmpl.substr(literal_from), -1};
  }
  return t;
}

// The template text before / after its placeholder `slot`.
constexpr std::string_view slot_prefix(std::string_view tmpl, std::string_view slot) {
  return tmpl.substr(0, tmpl.find(slot));
}
constexpr std::string_view slot_suffix(std::string_view tmpl, std::string_view slot) {
  return tmpl.substr(tmpl.find(slot) + slot.size());
}

// A placeholder value: written as it is, HTML-escaped, or as a leaf run.
struct TemplateArg {
  enum class Form : unsigned char { plain, escaped, leaf };
  Form form;
  std::string_view text;
};

constexpr TemplateArg plain(std::string_view text) { return {TemplateArg::Form::plain, text}; }
constexpr TemplateArg escaped(std::string_view text) { return {TemplateArg::Form::escaped, text}; }
constexpr TemplateArg leaf(std::string_view text) { return {TemplateArg::Form::leaf, text}; }

inline void append_arg(std::string& out, const TemplateArg& arg) {
  switch (arg.form) {
    case TemplateArg::Form::plain: out.append(arg.text); break;
    case TemplateArg::Form::escaped: append_escaped(out, arg.text); break;
    case TemplateArg::Form::leaf: append_leaf_run(out, arg.text); break;
  }
}

inline void append_parts(std::string& out, const CompiledTemplate& t,
                         std::initializer_list<TemplateArg> args) {
  for (std::size_t i = 0; i < t.count; ++i) {
    out.append(t.parts[i].literal);
    if (t.parts[i].arg >= 0) append_arg(out, args.begin()[t.parts[i].arg]);
  }
}

}  // namespace quorvel::theme
