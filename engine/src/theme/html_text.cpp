#include "theme/templates.h"

namespace quorvel::theme {

void append_escaped(std::string& out, std::string_view text) {
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view entity;
    switch (text[i]) {
      case '"': entity = "&quot;"; break;
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      default: continue;
    }
    out.append(text, plain_from, i - plain_from);
    out.append(entity);
    plain_from = i + 1;
  }
  out.append(text, plain_from, std::string_view::npos);
}

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(out, text);
  return out;
}

void append_leaf_run(std::string& out, std::string_view text) {
  out.append("<span leaf=\"\">");
  append_escaped(out, text);
  out.append("</span>");
}

std::string leaf_run(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 21);
  append_leaf_run(out, text);
  return out;
}

void append_template(std::string& out, std::string_view tmpl,
                     std::initializer_list<std::string_view> args) {
  std::size_t i = 0;
  while (i < tmpl.size()) {
    const std::size_t open = tmpl.find('{', i);
    if (open == std::string_view::npos) {
      out.append(tmpl, i, std::string_view::npos);
      return;
    }
    out.append(tmpl, i, open - i);
    std::size_t j = open + 1;
    std::size_t index = 0;
    while (j < tmpl.size() && tmpl[j] >= '0' && tmpl[j] <= '9' && j - open <= 4) {
      index = index * 10 + static_cast<std::size_t>(tmpl[j] - '0');
      ++j;
    }
    if (j > open + 1 && j < tmpl.size() && tmpl[j] == '}' && index < args.size()) {
      out.append(args.begin()[index]);
      i = j + 1;
    } else {
      out.push_back('{');
      i = open + 1;
    }
  }
}

}  // namespace quorvel::theme
