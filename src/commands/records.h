// The records that cross the command boundary, with their JSON readers and writers.
// Writers put every key in declared order, compact.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/json_value.h"
#include "commands/value_readers.h"
#include "gzh/renderer.h"
#include "theme/theme.h"

namespace quorvel::commands {

struct GzhRenderArgs {
  std::string markdown;
  std::string theme_id;
  std::string keyword_mode;
  std::string author;
  std::string bio;
  bool fullwidth_punct = false;
  bool auto_number = false;
  bool toc = false;
  std::vector<std::string> ai_keywords;
  std::optional<theme::ThemeMeta> theme_override;
};

struct LumaroPlanArgs {
  std::string category;
  float density = 0.0f;
  bool prefer_swiss = false;
  std::string title;
};

struct LumaroPlanResult {
  std::string recipe_id;
  std::string recipe_label;
  std::string family;
  std::string short_title;
};

struct ThemeSummary {
  std::string id;
  std::string name;
  std::string primary;
};

ReadError read_theme_meta(JsonValue& value, theme::ThemeMeta& out);
ReadError read_gzh_render_args(JsonValue& value, GzhRenderArgs& out);
ReadError read_lumaro_plan_args(JsonValue& value, LumaroPlanArgs& out);

void append_theme_meta(std::string& out, const theme::ThemeMeta& meta);
std::string write_theme_meta(const theme::ThemeMeta& meta);
std::string write_gzh_render_result(const gzh::GzhRenderResult& result);
// The same text, built inside the result's own html buffer.
std::string write_gzh_render_result(gzh::GzhRenderResult&& result);
// The same for render_gzh's own result, whose HTML is well-formed UTF-8 (the renderer sanitizes
// every text it writes), so that it is not checked a second time.
std::string write_rendered_gzh_result(gzh::GzhRenderResult&& rendered);
std::string write_theme_summaries(const std::vector<ThemeSummary>& summaries);
std::string write_lumaro_plan_result(const LumaroPlanResult& result);

}  // namespace quorvel::commands
