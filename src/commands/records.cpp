/*
 * Converts between JSON and the command records. For reading, each record has a table of fields
 * that pairs a JSON key with a function filling one member; read_record walks a value with that
 * table, and the public readers hand over the record only on success. For writing,
 * JsonObjectWriter emits the keys in a fixed order. Render results have an extra path that reuses
 * the HTML's own buffer, so that a large article is not copied.
 */
#include "commands/records.h"

#include <array>

#include "commands/json_write.h"

namespace quorvel::commands {

namespace {

using theme::ThemeMeta;

// The member's name is also its JSON key, so the two cannot drift apart: QV_U16_FIELD(ThemeMeta,
// h1_font_size) yields the key "h1_font_size" and a reader that fills r.h1_font_size. Renaming a
// member therefore changes the accepted JSON.
#define QV_STRING_FIELD(R, name)                                             \
  FieldReader<R> {                                                           \
#name, true, [](JsonValue & v, R & r) { return read_string(v, r.name); } \
  }
#define QV_BOOL_FIELD(R, name)                                             \
  FieldReader<R> {                                                         \
#name, true, [](JsonValue & v, R & r) { return read_bool(v, r.name); } \
  }
#define QV_U16_FIELD(R, name)                                             \
  FieldReader<R> {                                                        \
#name, true, [](JsonValue & v, R & r) { return read_u16(v, r.name); } \
  }

// The counts in these texts are written by hand and must follow the sizes of the field tables
// below: 21, 10 and 4.
constexpr RecordNames kThemeMetaNames{"struct ThemeMeta", "struct ThemeMeta with 21 elements"};
constexpr RecordNames kGzhRenderArgsNames{"struct GzhRenderArgs",
                                          "struct GzhRenderArgs with 10 elements"};
constexpr RecordNames kLumaroPlanArgsNames{"struct LumaroPlanArgs",
                                           "struct LumaroPlanArgs with 4 elements"};

// A new theme field needs an entry here, a larger array size, a new count in kThemeMetaNames and a
// line in append_theme_meta, or themes will no longer be read and written alike.
const std::array<FieldReader<ThemeMeta>, 21> kThemeMetaFields = {
    QV_STRING_FIELD(ThemeMeta, id),          QV_STRING_FIELD(ThemeMeta, name),
    QV_STRING_FIELD(ThemeMeta, primary),     QV_STRING_FIELD(ThemeMeta, light_bg),
    QV_STRING_FIELD(ThemeMeta, light_tag),   QV_STRING_FIELD(ThemeMeta, dark_text),
    QV_STRING_FIELD(ThemeMeta, title_color), QV_U16_FIELD(ThemeMeta, h1_font_size),
    QV_U16_FIELD(ThemeMeta, h1_font_weight), QV_U16_FIELD(ThemeMeta, h2_font_size),
    QV_U16_FIELD(ThemeMeta, h2_font_weight), QV_U16_FIELD(ThemeMeta, h3_font_size),
    QV_U16_FIELD(ThemeMeta, h3_font_weight), QV_U16_FIELD(ThemeMeta, body_font_size),
    QV_U16_FIELD(ThemeMeta, list_font_size), QV_U16_FIELD(ThemeMeta, quote_font_size),
    QV_U16_FIELD(ThemeMeta, tip_font_size),  QV_STRING_FIELD(ThemeMeta, body_color),
    QV_STRING_FIELD(ThemeMeta, rule_color),  QV_STRING_FIELD(ThemeMeta, underline_css),
    QV_BOOL_FIELD(ThemeMeta, minimal),
};

// A null clears the override; any other value must be a complete, readable theme. An error in the
// theme is passed up and leaves out.theme_override as it was.
ReadError read_theme_override(JsonValue& value, GzhRenderArgs& out) {
  if (value.is_null()) {
    out.theme_override.reset();
    return std::nullopt;
  }
  ThemeMeta meta;
  if (ReadError err = read_theme_meta(value, meta)) return err;
  out.theme_override = std::move(meta);
  return std::nullopt;
}

const std::array<FieldReader<GzhRenderArgs>, 10> kGzhRenderArgsFields = {
    QV_STRING_FIELD(GzhRenderArgs, markdown),
    QV_STRING_FIELD(GzhRenderArgs, theme_id),
    QV_STRING_FIELD(GzhRenderArgs, keyword_mode),
    QV_STRING_FIELD(GzhRenderArgs, author),
    QV_STRING_FIELD(GzhRenderArgs, bio),
    QV_BOOL_FIELD(GzhRenderArgs, fullwidth_punct),
    QV_BOOL_FIELD(GzhRenderArgs, auto_number),
    QV_BOOL_FIELD(GzhRenderArgs, toc),
    FieldReader<GzhRenderArgs>{
        "ai_keywords", true,
        [](JsonValue& v, GzhRenderArgs& r) { return read_string_list(v, r.ai_keywords); }},
    FieldReader<GzhRenderArgs>{"theme_override", false, read_theme_override},
};

const std::array<FieldReader<LumaroPlanArgs>, 4> kLumaroPlanArgsFields = {
    QV_STRING_FIELD(LumaroPlanArgs, category),
    FieldReader<LumaroPlanArgs>{
        "density", true, [](JsonValue& v, LumaroPlanArgs& r) { return read_f32(v, r.density); }},
    QV_BOOL_FIELD(LumaroPlanArgs, prefer_swiss),
    QV_STRING_FIELD(LumaroPlanArgs, title),
};

#undef QV_STRING_FIELD
#undef QV_BOOL_FIELD
#undef QV_U16_FIELD

}  // namespace

// Reads into a local record and moves it out at the end, so a failure halfway leaves `out`
// untouched. An empty ReadError means success.
ReadError read_theme_meta(JsonValue& value, ThemeMeta& out) {
  ThemeMeta meta;
  if (ReadError err = read_record<ThemeMeta>(value, kThemeMetaFields, kThemeMetaNames, meta)) {
    return err;
  }
  out = std::move(meta);
  return std::nullopt;
}

// Follows read_theme_meta's pattern. A bad nested theme fails the whole record, because
// read_theme_override returns its error through the field table.
ReadError read_gzh_render_args(JsonValue& value, GzhRenderArgs& out) {
  GzhRenderArgs args;
  if (ReadError err =
          read_record<GzhRenderArgs>(value, kGzhRenderArgsFields, kGzhRenderArgsNames, args)) {
    return err;
  }
  out = std::move(args);
  return std::nullopt;
}

ReadError read_lumaro_plan_args(JsonValue& value, LumaroPlanArgs& out) {
  LumaroPlanArgs args;
  if (ReadError err =
          read_record<LumaroPlanArgs>(value, kLumaroPlanArgsFields, kLumaroPlanArgsNames, args)) {
    return err;
  }
  out = std::move(args);
  return std::nullopt;
}

// Appends to `out` without clearing it, so the object can stand inside a longer text. The keys
// match those in kThemeMetaFields, in the same order.
void append_theme_meta(std::string& out, const ThemeMeta& m) {
  JsonObjectWriter w(out);
  w.string("id", m.id)
      .string("name", m.name)
      .string("primary", m.primary)
      .string("light_bg", m.light_bg)
      .string("light_tag", m.light_tag)
      .string("dark_text", m.dark_text)
      .string("title_color", m.title_color)
      .unsigned_number("h1_font_size", m.h1_font_size)
      .unsigned_number("h1_font_weight", m.h1_font_weight)
      .unsigned_number("h2_font_size", m.h2_font_size)
      .unsigned_number("h2_font_weight", m.h2_font_weight)
      .unsigned_number("h3_font_size", m.h3_font_size)
      .unsigned_number("h3_font_weight", m.h3_font_weight)
      .unsigned_number("body_font_size", m.body_font_size)
      .unsigned_number("list_font_size", m.list_font_size)
      .unsigned_number("quote_font_size", m.quote_font_size)
      .unsigned_number("tip_font_size", m.tip_font_size)
      .string("body_color", m.body_color)
      .string("rule_color", m.rule_color)
      .string("underline_css", m.underline_css)
      .boolean("minimal", m.minimal)
      .close();
}

std::string write_theme_meta(const ThemeMeta& meta) {
  std::string out;
  append_theme_meta(out, meta);
  return out;
}

std::string write_gzh_render_result(const gzh::GzhRenderResult& result) {
  std::string out;
  // Leaves a sixteenth of the HTML's size for escapes and 256 bytes for the other fields: 16000
  // bytes of HTML reserve 16000 + 1000 + 256 = 17256. More escapes or long messages only cost a
  // reallocation.
  out.reserve(result.html.size() + result.html.size() / 16 + 256);
  JsonObjectWriter(out)
      .string("html", result.html)
      .strings("errors", result.errors)
      .strings("warnings", result.warnings)
      .unsigned_number("leaf_count", result.leaf_count)
      .close();
  return out;
}

namespace {

// Writes the result around the HTML instead of copying it into a new string. The other fields are
// serialized first with an empty `html`, their beginning is cut off, and the remainder becomes the
// suffix for the in-place conversion. `well_formed` may be true only for valid UTF-8, since that
// branch does not check the text.
std::string write_moved_gzh_render_result(gzh::GzhRenderResult&& result, bool well_formed) {
  constexpr std::string_view kHead = R"({"html":)";
  std::string html = std::move(result.html);
  // A moved-from string has no guaranteed content, and the cut below counts on an empty one.
  result.html.clear();
  // `result` has a name and is thus an lvalue, so this picks the const overload; the rvalue
  // overload would call back into this function.
  std::string rest = write_gzh_render_result(result);  // {"html":"",...}
  // Removes the 8 characters of kHead and the two quotes of the empty string, 10 in all, so that
  // `rest` starts with the comma before "errors".
  rest.erase(0, kHead.size() + 2);
  if (well_formed) {
    well_formed_json_string_in_place(html, kHead, rest);
  } else {
    json_string_in_place(html, kHead, rest);
  }
  return html;
}

}  // namespace

// For HTML of unknown origin: ill-formed UTF-8 is replaced while the string is written.
std::string write_gzh_render_result(gzh::GzhRenderResult&& result) {
  return write_moved_gzh_render_result(std::move(result), false);
}

std::string write_rendered_gzh_result(gzh::GzhRenderResult&& rendered) {
  return write_moved_gzh_render_result(std::move(rendered), true);
}

// An empty list gives "[]". Each element gets a writer of its own, which starts a fresh object, so
// the commas between objects have to be added here.
std::string write_theme_summaries(const std::vector<ThemeSummary>& summaries) {
  std::string out = "[";
  for (std::size_t i = 0; i < summaries.size(); ++i) {
    if (i != 0) out += ',';
    JsonObjectWriter(out)
        .string("id", summaries[i].id)
        .string("name", summaries[i].name)
        .string("primary", summaries[i].primary)
        .close();
  }
  out += ']';
  return out;
}

std::string write_lumaro_plan_result(const LumaroPlanResult& result) {
  std::string out;
  JsonObjectWriter(out)
      .string("recipe_id", result.recipe_id)
      .string("recipe_label", result.recipe_label)
      .string("family", result.family)
      .string("short_title", result.short_title)
      .close();
  return out;
}

}  // namespace quorvel::commands
