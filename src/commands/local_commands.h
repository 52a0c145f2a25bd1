// The commands that answer from the document engine alone.
#pragma once

#include <string>
#include <string_view>

#include "commands/records.h"

namespace quorvel::commands {

// "ai" -> Ai, "off" -> Off, any other text -> Auto.
gzh::KeywordMode keyword_mode_from_text(std::string_view text);

gzh::RenderOptions render_options_from_args(const GzhRenderArgs& args);

// The answers as compact JSON text.
std::string cmd_gzh_render(const GzhRenderArgs& args);
std::string cmd_gzh_validate(std::string_view html);
std::string cmd_list_themes();
std::string cmd_get_theme_detail(std::string_view theme_id);
std::string cmd_lumaro_plan(const LumaroPlanArgs& args);

// The preview page around article HTML; both values are inserted as given.
std::string wrap_preview_document(std::string_view html, std::string_view title);

}  // namespace quorvel::commands
