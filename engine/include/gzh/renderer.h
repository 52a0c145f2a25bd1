// Markdown article + render options -> WeChat article HTML with its validation report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "theme/theme.h"

namespace quorvel::gzh {

enum class KeywordMode { Auto, Ai, Off };

struct RenderOptions {
  std::string theme_id;
  std::string author;
  std::string bio;
  std::vector<std::string> ai_keywords;
  // Every field but `id` and `name` replaces the resolved theme's.
  std::optional<theme::ThemeMeta> theme_override;
  bool fullwidth_punct = false;
  bool auto_number = false;
  bool toc = false;
  KeywordMode keyword_mode = KeywordMode::Auto;
};

struct GzhRenderResult {
  std::string html;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  std::uint64_t leaf_count = 0;
  bool operator==(const GzhRenderResult&) const = default;
};

GzhRenderResult render_gzh(std::string_view markdown, const RenderOptions& options);

}  // namespace quorvel::gzh
