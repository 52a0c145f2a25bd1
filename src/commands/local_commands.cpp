/*
 * Answers commands by calling the renderer, validator, theme list or card planner and writing the
 * result as JSON text. Arguments arrive as records that are already parsed, and the JSON is
 * produced by the write functions of the records code. wrap_preview_document differs: it returns
 * an HTML page. Nothing is kept between calls.
 */
#include "commands/local_commands.h"

#include "commands/json_write.h"
#include "gzh/validator.h"
#include "lumaro/planner.h"

namespace quorvel::commands {

gzh::KeywordMode keyword_mode_from_text(std::string_view text) {
  if (text == "ai") return gzh::KeywordMode::Ai;
  if (text == "off") return gzh::KeywordMode::Off;
  return gzh::KeywordMode::Auto;
}

gzh::RenderOptions render_options_from_args(const GzhRenderArgs& args) {
  gzh::RenderOptions options;
  options.theme_id = args.theme_id;
  options.author = args.author;
  options.bio = args.bio;
  options.ai_keywords = args.ai_keywords;
  options.theme_override = args.theme_override;  // the renderer ignores its id and name
  options.fullwidth_punct = args.fullwidth_punct;
  options.auto_number = args.auto_number;
  options.toc = args.toc;
  options.keyword_mode = keyword_mode_from_text(args.keyword_mode);
  return options;
}

// Uses the writer that skips the UTF-8 check, which is right only because the HTML comes straight
// from the renderer.
std::string cmd_gzh_render(const GzhRenderArgs& args) {
  return write_rendered_gzh_result(gzh::render_gzh(args.markdown, render_options_from_args(args)));
}

// Borrows the render result's record so that both commands answer in the same shape; `html` stays
// an empty string here, and the checked text is not sent back.
std::string cmd_gzh_validate(std::string_view html) {
  gzh::ValidationReport report = gzh::validate_gzh_html(html);
  gzh::GzhRenderResult result;
  result.errors = std::move(report.errors);
  result.warnings = std::move(report.warnings);
  result.leaf_count = report.leaf_count;
  return write_gzh_render_result(result);
}

std::string cmd_list_themes() {
  std::vector<ThemeSummary> summaries;
  for (const theme::Theme& t : theme::builtin_themes()) {
    summaries.push_back(ThemeSummary{t.meta.id, t.meta.name, t.meta.primary});
  }
  return write_theme_summaries(summaries);
}

std::string cmd_get_theme_detail(std::string_view theme_id) {
  const std::optional<theme::Theme> found = theme::find_theme(theme_id);
  // An unknown id is answered with a JSON null, not with an error.
  if (!found) return "null";
  return write_theme_meta(found->meta);
}

std::string cmd_lumaro_plan(const LumaroPlanArgs& args) {
  const lumaro::CardCategory category = lumaro::parse_card_category(args.category);
  const lumaro::CardRecipe recipe =
      lumaro::plan_lumaro_recipe(category, args.density, args.prefer_swiss);
  // Filled by position, so the order must follow the members of LumaroPlanResult: id, label,
  // family, short title.
  LumaroPlanResult result{recipe.id, recipe.label, recipe.swiss ? "swiss" : "editorial",
                          lumaro::derive_short_title(args.title)};
  return write_lumaro_plan_result(result);
}

std::string wrap_preview_document(std::string_view html, std::string_view title) {
  std::string doc;
  // One allocation for both inputs plus room for the fixed markup; the 512 is an estimate, and the
  // string still grows if it falls short.
  doc.reserve(html.size() + title.size() + 512);
  doc +=
      "<!DOCTYPE html>\n"
      "<html lang=\"zh-CN\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>";
  doc += title;
  doc +=
      " \u00B7 \u9884\u89C8</title>\n"
      "<style>\n"
      "  body{font-family:-apple-system,'PingFang SC','Microsoft YaHei',sans-serif;"
      "background:#f3f4f6;margin:0;padding:24px;}\n"
      "    #content{max-width:680px;margin:0 auto 24px;background:#fff;padding:28px;"
      "border-radius:14px;box-shadow:0 8px 30px -12px rgba(0,0,0,.18);}\n"
      "</style>\n"
      "</head>\n"
      "<body>\n"
      "  <div id=\"content\">";
  doc += html;
  doc +=
      "</div>\n"
      "</body>\n"
      "</html>";
  return doc;
}

}  // namespace quorvel::commands
