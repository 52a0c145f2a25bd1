// Command name + payload -> answer or rejection text, at the JSON boundary.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <span>
#include <string_view>

#include "commands/records.h"
#include "commands/tests/test_support.h"
#include "theme/theme.h"

namespace quorvel::commands {
namespace {

using nlohmann::ordered_json;
using testing::call;
using testing::MemoryContext;

// Theme fixture produced by the real writer and parsed back, so its keys come in the order
// write_theme_meta emits them. ordered_json keeps that order, which matters once as_array turns
// the object into a positional list. The id must name an existing theme, since the lookup result
// is dereferenced directly.
ordered_json theme_json(const std::string& id = "ruvo-green") {
  return ordered_json::parse(write_theme_meta(theme::find_theme(id)->meta));
}

// A valid argument object holding nine of the ten GzhRenderArgs fields; theme_override is left out
// because it is optional. The keys follow the declared order of the struct, and as_array depends
// on that, so a field added to the struct has to be added here at the same position.
ordered_json render_args() {
  return ordered_json{{"markdown", "# 标题\n\n正文"},
                      {"theme_id", "ruvo-green"},
                      {"keyword_mode", "heuristic"},
                      {"author", ""},
                      {"bio", ""},
                      {"fullwidth_punct", false},
                      {"auto_number", false},
                      {"toc", false},
                      {"ai_keywords", ordered_json::array()}};
}

// Wraps one argument under its key, as the boundary expects: key "args" with a value of 1 gives
// {"args":1}.
std::string payload(const std::string& key, const ordered_json& value) {
  return ordered_json{{key, value}}.dump();
}

std::string render_payload(const ordered_json& args) { return payload("args", args); }

// Takes the object by value, so the caller's fixture stays intact and can be reused for other
// cases. Erasing a key that is absent does nothing, which is why "override absent" can name
// theme_override although render_args never sets it.
ordered_json without(ordered_json object, std::initializer_list<const char*> keys) {
  for (const char* k : keys) object.erase(k);
  return object;
}

// Replaces a value at its existing position, or appends the key at the end when it is new. Adding
// theme_override to render_args therefore makes it the tenth entry, which is also its declared
// place in the struct.
ordered_json with(ordered_json object, const char* key, ordered_json value) {
  object[key] = std::move(value);
  return object;
}

// Drops the keys and keeps the values in insertion order, giving the positional form of a struct
// that the readers also accept. The result is only meaningful if the object was built in declared
// field order.
ordered_json as_array(const ordered_json& object) {
  ordered_json array = ordered_json::array();
  for (const auto& item : object.items()) array.push_back(item.value());
  return array;
}

// Balanced empty arrays, one inside the other: nested(2) is [[]]. Each unit of depth adds one
// nesting level, on top of the levels of whatever object the text is placed in.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// One row of the table. The ok flag also decides how text is compared: a rejection must match it
// entirely, an answer only has to begin with it, so that long HTML or theme JSON need not be
// spelled out.
struct Case {
  std::string label;
  std::string command;
  std::string payload;
  bool ok;
  std::string text;  // the whole rejection text; for answers, a prefix of the JSON
};

// Builds the table afresh on each call. Rows derive from one good argument object by a single
// change where possible, so that a rejection can be traced to that change.
std::vector<Case> cases() {
  const ordered_json good = render_args();
  // Shared start of the rejections that come from reading the struct itself. A missing "args" key
  // is worded differently and is spelled out in its own row.
  const std::string gr = "invalid args `args` for command `gzh_render`: ";
  // Puts a complete, valid theme under theme_override with just one key changed, so the outcome
  // depends on that key alone. It captures the fixture by reference and must not outlive this
  // function.
  auto override_with = [&](const char* key, ordered_json value) {
    return render_payload(with(good, "theme_override", with(theme_json(), key, std::move(value))));
  };
  // Nine fields plus a null theme_override make the full ten positions. In positional form the
  // optional field still needs its slot: the nine-element list below is refused for its length,
  // while an object lacking the same key is accepted.
  ordered_json ten = as_array(with(good, "theme_override", nullptr));
  ordered_json nine = ten;
  nine.erase(nine.size() - 1);
  ordered_json eleven = ten;
  eleven.push_back(1);

  // Columns in the parse errors are counted from 1. In the deep nesting row the text before the
  // brackets takes 8 columns and the outer object is level 1, so 127 brackets fit in columns 9 to
  // 135 and the bracket at column 136 opens level 129. The lone surrogate is reported at the
  // backslash of its escape, column 32, and the truncated text at column 2, just past its single
  // byte. For h1_font_size, 70000 and -1 fall outside 0 to 65535, while 22.0 is refused by kind
  // although its value is whole.
  return {
      // Names: exact, byte for byte.
      {"capitalised name", "Gzh_render", render_payload(good), false,
       "Command Gzh_render not found"},
      {"trailing blank", "list_themes ", "{}", false, "Command list_themes  not found"},
      {"prefix", "gzh", "{}", false, "Command gzh not found"},
      {"network command without a task runner", "llm_call", "{}", false,
       "command `llm_call` cannot start: no task runner"},
      {"empty name", "", "{}", false, "Command  not found"},
      // Commands without arguments run whatever the payload holds.
      {"list_themes empty payload", "list_themes", "", true, R"([{"id":"ruvo-green")"},
      {"list_themes unrelated keys", "list_themes", R"({"x":[1,{"y":null}]})", true,
       R"([{"id":"ruvo-green")"},
      {"list_themes raw payload", "list_themes", "", true, "["},
      {"weread_key_status unrelated keys", "weread_key_status", R"({"apiKey":5})", true, "false"},
      {"weread_clear_key empty payload", "weread_clear_key", "", true, "null"},
      // Missing and mistyped arguments.
      {"save without provider or key", "llm_save_key", "{}", false,
       "invalid args `provider` for command `llm_save_key`: command `llm_save_key` missing "
       "required key `provider`"},
      {"save without key", "llm_save_key", R"({"provider":"openai"})", false,
       "invalid args `apiKey` for command `llm_save_key`: command `llm_save_key` missing required "
       "key `apiKey`"},
      {"provider null", "llm_get_key", R"({"provider":null})", false,
       "invalid args `provider` for command `llm_get_key`: invalid type: null, expected a string"},
      {"provider number", "llm_key_status", R"({"provider":7})", false,
       "invalid args `provider` for command `llm_key_status`: invalid type: integer, expected a "
       "string"},
      {"key as object", "weread_save_key", R"({"apiKey":{"k":"wrk-secret"}})", false,
       "invalid args `apiKey` for command `weread_save_key`: invalid type: map, expected a string"},
      {"top-level key given twice: last wins", "get_theme_detail",
       R"({"themeId":5,"themeId":"ruvo-green"})", true, R"({"id":"ruvo-green")"},
      {"html missing", "gzh_validate", "{}", false,
       "invalid args `html` for command `gzh_validate`: command `gzh_validate` missing required "
       "key `html`"},
      {"preview title missing", "gzh_wrap_preview", R"({"html":"x"})", false,
       "invalid args `title` for command `gzh_wrap_preview`: command `gzh_wrap_preview` missing "
       "required key `title`"},
      {"preview html first", "gzh_wrap_preview", R"({"title":1,"html":false})", false,
       "invalid args `html` for command `gzh_wrap_preview`: invalid type: boolean, expected a "
       "string"},
      {"themeId array", "get_theme_detail", R"({"themeId":["ruvo-green"]})", false,
       "invalid args `themeId` for command `get_theme_detail`: invalid type: sequence, expected a "
       "string"},
      {"raw bytes payload", "gzh_validate", "<p>", false,
       "invalid args `html` for command `gzh_validate`: command `gzh_validate` expected a value "
       "for key `html` but the call used a raw bytes payload"},
      // Payloads that are not JSON.
      {"deep nesting", "gzh_render", R"({"args":)" + nested(300) + "}", false,
       "invalid args for command `gzh_render`: parse error at line 1, column 136: JSON nesting "
       "deeper than 128 levels"},
      {"lone surrogate", "llm_save_key", R"({"provider":"openai","apiKey":"\uD800"})", false,
       "invalid args for command `llm_save_key`: parse error at line 1, column 32: invalid string: "
       "surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF"},
      {"raw bytes in text", "get_theme_detail", std::string("{\"themeId\":\"\xFF\"}"), false,
       "invalid args for command `get_theme_detail`: parse error at line 1, column 13: invalid "
       "string: ill-formed UTF-8 byte"},
      {"truncated", "list_themes", "{", false,
       "invalid args for command `list_themes`: parse error at line 1, column 2: unexpected end of "
       "input; expected a string key"},
      // GzhRenderArgs.
      {"render ok", "gzh_render", render_payload(good), true, R"({"html":"<section)"},
      {"override absent", "gzh_render", render_payload(without(good, {"theme_override"})), true,
       R"({"html":)"},
      {"override null", "gzh_render", render_payload(with(good, "theme_override", nullptr)), true,
       R"({"html":)"},
      {"markdown missing", "gzh_render", render_payload(without(good, {"markdown"})), false,
       gr + "missing field `markdown`"},
      {"markdown and toc missing", "gzh_render", render_payload(without(good, {"toc", "markdown"})),
       false, gr + "missing field `markdown`"},
      {"args missing", "gzh_render", "{}", false,
       "invalid args `args` for command `gzh_render`: command `gzh_render` missing required key "
       "`args`"},
      {"args as JSON text", "gzh_render", payload("args", good.dump()), false,
       gr + "invalid type: string, expected struct GzhRenderArgs"},
      {"args null", "gzh_render", payload("args", nullptr), false,
       gr + "invalid type: null, expected struct GzhRenderArgs"},
      {"duplicate field", "gzh_render", R"({"args":{"markdown":"a","markdown":"b"}})", false,
       gr + "duplicate field `markdown`"},
      {"duplicate checked before value", "gzh_render", R"({"args":{"markdown":"a","markdown":1}})",
       false, gr + "duplicate field `markdown`"},
      {"first bad value wins", "gzh_render", R"({"args":{"toc":1,"markdown":2}})", false,
       gr + "invalid type: integer, expected a boolean"},
      {"unknown keys ignored", "gzh_render",
       render_payload(with(with(good, "zzz", ordered_json::parse(nested(100))), "Markdown", 1)),
       true, R"({"html":)"},
      {"unknown key twice ignored", "gzh_render",
       R"({"args":{"x":1,"x":2,)" + good.dump().substr(1) + "}", true, R"({"html":)"},
      {"fullwidth_punct string", "gzh_render",
       render_payload(with(good, "fullwidth_punct", "false")), false,
       gr + "invalid type: string, expected a boolean"},
      {"ai_keywords with a number", "gzh_render",
       render_payload(with(good, "ai_keywords", ordered_json::array({"a", 1}))), false,
       gr + "invalid type: integer, expected a string"},
      {"ai_keywords null", "gzh_render", render_payload(with(good, "ai_keywords", nullptr)), false,
       gr + "invalid type: null, expected a sequence"},
      {"array of 10 with null last", "gzh_render", render_payload(ten), true, R"({"html":)"},
      {"array of 9", "gzh_render", render_payload(nine), false,
       gr + "invalid length 9, expected struct GzhRenderArgs with 10 elements"},
      {"array of 11", "gzh_render", render_payload(eleven), false,
       gr + "invalid length 11, expected fewer elements in array"},
      {"empty array", "gzh_render", render_payload(ordered_json::array()), false,
       gr + "invalid length 0, expected struct GzhRenderArgs with 10 elements"},
      // ThemeMeta inside GzhRenderArgs.
      {"override without minimal", "gzh_render",
       render_payload(with(good, "theme_override", without(theme_json(), {"minimal"}))), false,
       gr + "missing field `minimal`"},
      {"override h1 22.0", "gzh_render", override_with("h1_font_size", 22.0), false,
       gr + "invalid type: floating point, expected u16"},
      {"override h1 70000", "gzh_render", override_with("h1_font_size", 70000), false,
       gr + "invalid value: integer `70000`, expected u16"},
      {"override h1 -1", "gzh_render", override_with("h1_font_size", -1), false,
       gr + "invalid value: integer `-1`, expected u16"},
      {"override h1 22", "gzh_render", override_with("h1_font_size", 22), true, R"({"html":)"},
      {"override string", "gzh_render", render_payload(with(good, "theme_override", "ruvo-green")),
       false, gr + "invalid type: string, expected struct ThemeMeta"},
      {"override as array", "gzh_render",
       render_payload(with(good, "theme_override", as_array(theme_json()))), true, R"({"html":)"},
      {"override short array", "gzh_render",
       render_payload(with(good, "theme_override", ordered_json::array({"a"}))), false,
       gr + "invalid length 1, expected struct ThemeMeta with 21 elements"},
      // LumaroPlanArgs.
      {"plan integer density", "lumaro_plan",
       payload(
           "args",
           {{"category", "lifestyle"}, {"density", 1}, {"prefer_swiss", false}, {"title", "t"}}),
       true, R"({"recipe_id":)"},
      {"plan density string", "lumaro_plan",
       payload("args", {{"category", "lifestyle"},
                        {"density", "0.2"},
                        {"prefer_swiss", false},
                        {"title", "t"}}),
       false, "invalid args `args` for command `lumaro_plan`: invalid type: string, expected f32"},
      {"plan title missing", "lumaro_plan",
       payload("args", {{"category", "x"}, {"density", 0.2}, {"prefer_swiss", false}}), false,
       "invalid args `args` for command `lumaro_plan`: missing field `title`"},
      // get_theme_detail: exact ids, null for none.
      {"theme detail default", "get_theme_detail", R"({"themeId":"ruvo-green"})", true,
       R"({"id":"ruvo-green","name":)"},
      {"theme detail capitals", "get_theme_detail", R"({"themeId":"RUVO-GREEN"})", true, "null"},
      {"theme detail trailing blank", "get_theme_detail", R"({"themeId":"ruvo-green "})", true,
       "null"},
      {"theme detail empty", "get_theme_detail", R"({"themeId":""})", true, "null"},
  };
}

// Runs each row against its own context, so a command that changes stored state cannot influence a
// later row.
TEST(DispatchBoundary, AnswersOrRejects) {
  for (const Case& c : cases()) {
    MemoryContext ctx;
    // Whether the payload is sent as raw bytes is taken from the label, so renaming a row can
    // change what it tests. "raw bytes in text" matches neither condition and is deliberately sent
    // as JSON, which is how its bad byte reaches the parser.
    const bool raw =
        c.label.find("raw payload") != std::string::npos || c.label == "raw bytes payload";
    Answer answer = call(ctx.context, c.command, c.payload, raw);
    // The answer is cut to 300 characters in the failure message, because a rendered page can be
    // very long.
    EXPECT_EQ(answer.ok, c.ok) << c.label << ": " << answer.text.substr(0, 300);
    if (c.ok) {
      EXPECT_EQ(answer.text.substr(0, c.text.size()), c.text) << c.label;
      // The prefix check alone would accept a truncated answer; parsing the whole text shows that
      // it is complete JSON.
      EXPECT_TRUE(parse_json(answer.text).value) << c.label << ": answer is not JSON";
    } else {
      // Rejections are compared in full, so any change of wording in a reader or in the dispatcher
      // has to be made in the table too.
      EXPECT_EQ(answer.text, c.text) << c.label;
    }
  }
}

// Argument checking has to finish before a command touches the key store. The payloads cover
// missing, mistyped and malformed arguments; some hold a perfectly good provider and key next to a
// later error, which shows that the whole payload is parsed before any part of it is used.
TEST(DispatchBoundary, RefusedArgumentsNeverReachTheStore) {
  const std::vector<std::pair<std::string, std::string>> calls = {
      {"llm_save_key", "{}"},
      {"llm_save_key", R"({"apiKey":"sk-1"})"},
      {"llm_save_key", R"({"provider":"openai"})"},
      {"llm_save_key", R"({"provider":"openai","apiKey":null})"},
      {"llm_save_key", R"({"provider":["openai"],"apiKey":"sk-1"})"},
      {"llm_save_key", R"({"provider":"openai","apiKey":"\uDBFF"})"},
      {"llm_save_key", "{\"provider\":\"openai\",\"apiKey\":\"sk-\xC3\"}"},
      {"llm_save_key", R"({"provider":"openai","apiKey":"sk-1","x":)" + nested(129) + "}"},
      {"llm_get_key", R"({"provider":1})"},
      {"llm_key_status", "[]"},
      {"llm_clear_key", R"({"provider":true})"},
      {"weread_save_key", R"({"apiKey":12345})"},
      {"weread_save_key", R"({"apiKey":"wrk-abc"} trailing)"},
  };
  for (const auto& [command, body] : calls) {
    // A new context per payload makes the zero count below refer to this call alone.
    MemoryContext ctx;
    Answer answer = call(ctx.context, command, body);
    EXPECT_FALSE(answer.ok) << command << " " << body;
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(answer.text.rfind("invalid args ", 0), 0u) << answer.text;
    EXPECT_EQ(ctx.store->calls, 0) << command << " " << body;
    // The rejection text must not echo a submitted key. The two searches only say something for
    // the payloads that contain these values.
    EXPECT_EQ(answer.text.find("sk-1"), std::string::npos);
    EXPECT_EQ(answer.text.find("12345"), std::string::npos);
  }
}

// A name that is not in the table, here differing by one capital letter, makes dispatch return
// false without answering. The caller then still has to reject the call.
TEST(DispatchBoundary, UnknownNameIsLeftToTheCaller) {
  MemoryContext ctx;
  bool answered = false;
  Invocation invocation{"gzh_Render", "{}", false, [&](Answer) { answered = true; }, std::nullopt};
  EXPECT_FALSE(dispatch_command_entry(invocation, ctx.context));
  EXPECT_FALSE(answered);
  // The invocation is passed as an lvalue that dispatch could move from, so the callback must
  // still be there after a false return.
  EXPECT_TRUE(invocation.resolve);  // still the caller's to reject
}

// The return value tells whether the name was found, not whether the command succeeded: this
// payload lacks html, so the command is rejected and dispatch still returns true.
TEST(DispatchBoundary, KnownNameIsHandledAndAnsweredOnce) {
  MemoryContext ctx;
  int answers = 0;
  Invocation invocation{"gzh_validate", "{}", false,
                        [&](Answer a) {
                          // Counting instead of setting a flag lets a second answer show up as a
                          // failure.
                          ++answers;
                          EXPECT_FALSE(a.ok);
                        },
                        std::nullopt};
  EXPECT_TRUE(dispatch_command_entry(invocation, ctx.context));
  // Read straight after dispatch returns, so a refusal of this command has to be delivered before
  // the call comes back.
  EXPECT_EQ(answers, 1);
}

// Checks the combined table for its size and for repeated names, then each of the two source lists
// for its run mode.
TEST(CommandTable, HoldsEveryCommandOnceAndRunsTheNetworkCommandsAsTasks) {
  const std::span<const CommandEntry> table = command_table();
  std::set<std::string_view> names;
  // A set drops repeats, so its size equals the table's only when the names are all distinct.
  for (const CommandEntry& entry : table) names.insert(entry.name);
  // A command added to or removed from the table needs this number changed with it.
  EXPECT_EQ(table.size(), 21u);
  EXPECT_EQ(names.size(), table.size());
  for (const CommandEntry& entry : network_command_entries()) {
    EXPECT_EQ(entry.mode, RunMode::Task) << entry.name;
  }
  // Core commands may use any other mode; only Task is ruled out for them.
  for (const CommandEntry& entry : core_command_entries()) {
    EXPECT_NE(entry.mode, RunMode::Task) << entry.name;
  }
}

}  // namespace
}  // namespace quorvel::commands
