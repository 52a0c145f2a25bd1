// The local commands and the key commands: everything that needs neither the network nor
// a platform library beyond the engine.
#include <array>

#include "commands/dispatch.h"
#include "commands/json_write.h"
#include "commands/key_commands.h"
#include "commands/local_commands.h"
#include "commands/records.h"
#include "credentials/entry.h"

namespace quorvel::commands {

namespace {

// Needs an error that is set, as inside `if (ReadError err = ...)`, because it dereferences it.
// The text goes on unchanged, since the decoders already return the full rejection.
Answer rejected(const ReadError& error) { return Answer::error(*error); }

// The whole record sits under the one key "args"; a failure inside it is wrapped by arg_with as
// "invalid args `args` for command `gzh_render`: ...".
Answer body_gzh_render(CommandArgs& args, const CommandContext&) {
  GzhRenderArgs render_args;
  if (ReadError err = arg_with<GzhRenderArgs>(args, "args", read_gzh_render_args, render_args)) {
    return rejected(err);
  }
  return Answer::value(cmd_gzh_render(render_args));
}

Answer body_gzh_validate(CommandArgs& args, const CommandContext&) {
  std::string html;
  if (ReadError err = arg_string(args, "html", html)) return rejected(err);
  return Answer::value(cmd_gzh_validate(html));
}

Answer body_gzh_wrap_preview(CommandArgs& args, const CommandContext&) {
  std::string html;
  std::string title;
  if (ReadError err = arg_string(args, "html", html)) return rejected(err);
  if (ReadError err = arg_string(args, "title", title)) return rejected(err);
  // An answer must hold JSON text, so the document goes through json_string instead of being
  // returned as it is.
  return Answer::value(json_string(wrap_preview_document(html, title)));
}

// Reads no argument, so the members of a payload that parses are ignored.
Answer body_list_themes(CommandArgs&, const CommandContext&) {
  return Answer::value(cmd_list_themes());
}

Answer body_get_theme_detail(CommandArgs& args, const CommandContext&) {
  std::string theme_id;
  if (ReadError err = arg_string(args, "themeId", theme_id)) return rejected(err);
  return Answer::value(cmd_get_theme_detail(theme_id));
}

Answer body_lumaro_plan(CommandArgs& args, const CommandContext&) {
  LumaroPlanArgs plan_args;
  if (ReadError err = arg_with<LumaroPlanArgs>(args, "args", read_lumaro_plan_args, plan_args)) {
    return rejected(err);
  }
  return Answer::value(cmd_lumaro_plan(plan_args));
}

// The provider is read before the key, so a call without one is rejected before the key is put
// into a local string.
Answer body_llm_save_key(CommandArgs& args, const CommandContext& context) {
  std::string provider;
  std::string api_key;
  if (ReadError err = arg_string(args, "provider", provider)) return rejected(err);
  if (ReadError err = arg_string(args, "apiKey", api_key)) return rejected(err);
  // The answer is kept in a local so that the key's string can be wiped after the store call and
  // before the return.
  Answer answer = llm_save_key(context.credentials, provider, api_key);
  credentials::wipe(api_key);
  return answer;
}

Answer body_llm_get_key(CommandArgs& args, const CommandContext& context) {
  std::string provider;
  if (ReadError err = arg_string(args, "provider", provider)) return rejected(err);
  // The result is already an Answer, so a refusal from the key command is passed on without a
  // wrapper here.
  return llm_get_key(context.credentials, provider);
}

Answer body_llm_key_status(CommandArgs& args, const CommandContext& context) {
  std::string provider;
  if (ReadError err = arg_string(args, "provider", provider)) return rejected(err);
  return llm_key_status(context.credentials, provider);
}

Answer body_llm_clear_key(CommandArgs& args, const CommandContext& context) {
  std::string provider;
  if (ReadError err = arg_string(args, "provider", provider)) return rejected(err);
  return llm_clear_key(context.credentials, provider);
}

Answer body_weread_save_key(CommandArgs& args, const CommandContext& context) {
  std::string api_key;
  if (ReadError err = arg_string(args, "apiKey", api_key)) return rejected(err);
  // Same order as in body_llm_save_key: the store call needs the key, so the wipe has to follow
  // it.
  Answer answer = weread_save_key(context.credentials, api_key);
  credentials::wipe(api_key);
  return answer;
}

Answer body_weread_key_status(CommandArgs&, const CommandContext& context) {
  return weread_key_status(context.credentials);
}

Answer body_weread_clear_key(CommandArgs&, const CommandContext& context) {
  return weread_clear_key(context.credentials);
}

// Names must be unique: dispatch_with_table takes the first match, so a later duplicate would
// never run. The bodies that use context.credentials are Store, the others ignore the context and
// are Inline. A new body that uses the store belongs with the Store entries, or it would run on
// the calling thread even when the host has a store lane.
constexpr std::array kCoreCommands = {
    CommandEntry{"gzh_render", RunMode::Inline, body_gzh_render},
    CommandEntry{"gzh_validate", RunMode::Inline, body_gzh_validate},
    CommandEntry{"gzh_wrap_preview", RunMode::Inline, body_gzh_wrap_preview},
    CommandEntry{"list_themes", RunMode::Inline, body_list_themes},
    CommandEntry{"get_theme_detail", RunMode::Inline, body_get_theme_detail},
    CommandEntry{"lumaro_plan", RunMode::Inline, body_lumaro_plan},
    CommandEntry{"llm_save_key", RunMode::Store, body_llm_save_key},
    CommandEntry{"llm_get_key", RunMode::Store, body_llm_get_key},
    CommandEntry{"llm_key_status", RunMode::Store, body_llm_key_status},
    CommandEntry{"llm_clear_key", RunMode::Store, body_llm_clear_key},
    CommandEntry{"weread_save_key", RunMode::Store, body_weread_save_key},
    CommandEntry{"weread_key_status", RunMode::Store, body_weread_key_status},
    CommandEntry{"weread_clear_key", RunMode::Store, body_weread_clear_key},
};

}  // namespace

std::span<const CommandEntry> core_command_entries() { return kCoreCommands; }

}  // namespace quorvel::commands
