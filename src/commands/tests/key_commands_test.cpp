/*
 * Exercises the commands that save, read, check and clear API keys against a credential store held
 * in memory. The fixture builds a JSON payload, sends it through call() and compares the whole
 * Answer, while seed and stored work on the store's map directly and so bypass the commands. A
 * save trims, validates, writes and then reads back to compare, and the tests pin which step
 * answers first. The fault table runs the commands with a store made to fail in a chosen way.
 * Messages are compared word for word, so rewording one in the commands means changing it here
 * too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands/json_write.h"
#include "commands/key_commands.h"
#include "commands/model_providers.h"
#include "commands/tests/test_support.h"

namespace quorvel::commands {
namespace {

using credentials::StoreError;
using credentials::StoreErrorKind;
using testing::call;

// GoogleTest builds a new fixture object for each test, so the saved keys, injected faults and
// call count in ctx start over every time.
class KeyCommands : public ::testing::Test {
 protected:
  testing::MemoryContext ctx;

  Answer run(const std::string& command, const std::string& payload) {
    return call(ctx.context, command, payload);
  }
  // json_string supplies the surrounding quotes and the escaping, which is why the raw literals
  // stop right after each colon. Keys with tabs or newlines therefore still make a valid payload.
  Answer save(const std::string& provider, const std::string& key) {
    return run("llm_save_key", R"({"provider":)" + json_string(provider) + R"(,"apiKey":)" +
                                   json_string(key) + "}");
  }
  Answer get(const std::string& provider) {
    return run("llm_get_key", R"({"provider":)" + json_string(provider) + "}");
  }
  Answer status(const std::string& provider) {
    return run("llm_key_status", R"({"provider":)" + json_string(provider) + "}");
  }
  Answer clear(const std::string& provider) {
    return run("llm_clear_key", R"({"provider":)" + json_string(provider) + "}");
  }
  Answer weread_save(const std::string& key) {
    return run("weread_save_key", R"({"apiKey":)" + json_string(key) + "}");
  }
  // Puts bytes in the store without the trimming and checks of a save, so a test can set up text
  // that a save would change or refuse. The service half of the map key must equal the one the
  // commands use, or they would find no entry.
  void seed(const std::string& account, const std::string& bytes) {
    ctx.store->secrets[{"quorvel", account}] = bytes;
  }
  // Looks in the map instead of asking a command, so it shows the bytes actually held, unaffected
  // by injected read faults or an altered read-back.
  std::optional<std::string> stored(const std::string& account) {
    auto it = ctx.store->secrets.find({"quorvel", account});
    if (it == ctx.store->secrets.end()) return std::nullopt;
    return it->second;
  }
};

// The answer to a successful save or clear, and also to a get that finds no key.
const Answer kNull = Answer::null();
// Takes JSON text, not a plain string: an expected key keeps its quotes, as in R"("sk-abc")",
// while a status is the bare word true or false.
Answer value(std::string json) { return Answer::value(std::move(json)); }
Answer error(std::string text) { return Answer::error(std::move(text)); }

// Follows one entry through save, overwrite and clear. Trimming removes U+3000 and U+00A0 as well
// as ASCII blanks, and the second clear shows that removing an absent entry still succeeds.
TEST_F(KeyCommands, SaveTrimsAndReadsBack) {
  EXPECT_EQ(save("openai", " \t\u3000sk-abc\u00A0\n"), kNull);
  EXPECT_EQ(stored("llm-key-openai"), "sk-abc");
  EXPECT_EQ(get("openai"), value(R"("sk-abc")"));
  EXPECT_EQ(status("openai"), value("true"));
  EXPECT_EQ(save("openai", "sk-second"), kNull);  // replaces the first
  EXPECT_EQ(get("openai"), value(R"("sk-second")"));
  EXPECT_EQ(clear("openai"), kNull);
  EXPECT_EQ(get("openai"), kNull);
  EXPECT_EQ(clear("openai"), kNull);
}

// The ids of the providers in the data file both builds read, in its order.
std::vector<std::string> listed_providers() {
  // parse throws on a missing or malformed file and at() on a missing member, so bad data fails
  // the test instead of giving a shorter list.
  std::ifstream file(QUORVEL_PROVIDERS_JSON);
  nlohmann::json data = nlohmann::json::parse(file);
  std::vector<std::string> ids;
  for (const nlohmann::json& row : data.at("providers")) ids.push_back(row.at("id"));
  return ids;
}

// Guards against the compiled id list drifting from the data file, in content or in order.
TEST(ModelProviders, AreTheDataFilesProvidersInItsOrder) {
  const std::vector<std::string> listed = listed_providers();
  // Must stop the test on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(listed.size(), kModelProviderIds.size());
  for (std::size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(kModelProviderIds[i], listed[i]);
  EXPECT_EQ(listed.front(), "ollama");
  EXPECT_EQ(listed.back(), "custom");
}

// All keys are saved before any is read, so two providers sharing an account would show up as an
// overwritten value.
TEST_F(KeyCommands, EveryProviderHasItsOwnEntry) {
  const std::vector<std::string> providers = listed_providers();
  for (const std::string& p : providers) EXPECT_EQ(save(p, "k-" + p), kNull) << p;
  for (const std::string& p : providers) {
    EXPECT_EQ(stored("llm-key-" + p), "k-" + p);
    EXPECT_EQ(get(p), value(json_string("k-" + p)));
  }
}

// A missing entry is an ordinary result for all three commands, not an error.
TEST_F(KeyCommands, NeverSavedProvider) {
  EXPECT_EQ(get("deepseek"), kNull);
  EXPECT_EQ(status("deepseek"), value("false"));
  EXPECT_EQ(clear("deepseek"), kNull);
}

// "Unknown" is not a supported provider either, yet the blank key is what gets reported, which
// fixes the order of the two checks.
TEST_F(KeyCommands, EmptyKeyIsReportedBeforeTheProvider) {
  for (const char* key : {"", "   ", "\u3000\t"}) {
    EXPECT_EQ(save("Unknown", key), error("API Key 不能为空"));
    EXPECT_EQ(save("openai", key), error("API Key 不能为空"));
  }
  // A count of zero shows that validation finished before any store operation was tried.
  EXPECT_EQ(ctx.store->calls, 0);
}

// Provider ids are matched exactly, with no trimming or case folding, unlike keys. The last sample
// is an account name, which must not pass for an id.
TEST_F(KeyCommands, UnsupportedProviderTouchesNothing) {
  for (const char* provider : {"OpenAI", "Openai", "openai ", " openai", "", "llm-key-openai"}) {
    EXPECT_EQ(save(provider, "sk-1"), error("不支持该服务商")) << provider;
    EXPECT_EQ(get(provider), error("不支持该服务商"));
    EXPECT_EQ(status(provider), error("不支持该服务商"));
    EXPECT_EQ(clear(provider), error("不支持该服务商"));
  }
  EXPECT_EQ(ctx.store->calls, 0);
}

TEST_F(KeyCommands, StoredTextWrittenOutsideTheProgram) {
  // Blank text counts as no key at all, so get and status agree with the never-saved case.
  seed("llm-key-openai", " \t ");
  EXPECT_EQ(get("openai"), kNull);
  EXPECT_EQ(status("openai"), value("false"));
  // Trimming happens on save only: a stored key that is not blank comes back with its spaces
  // intact.
  seed("llm-key-openai", "  sk-spaced  ");
  EXPECT_EQ(get("openai"), value(R"("  sk-spaced  ")"));
  EXPECT_EQ(status("openai"), value("true"));
  // The byte FF cannot occur in UTF-8. Status reports the same error as get, since it has to read
  // the text before it can say whether a key is there.
  seed("llm-key-openai", "sk-\xFF");
  EXPECT_EQ(get("openai"), error("无法读取 openai 凭据: Data is not UTF-8 encoded"));
  EXPECT_EQ(status("openai"), error("无法读取 openai 凭据: Data is not UTF-8 encoded"));
  seed("weread-api-key", "\xC3");
  EXPECT_EQ(run("weread_key_status", "{}"),
            error("无法读取微信读书凭据: Data is not UTF-8 encoded"));
  seed("weread-api-key", "\u2003");
  EXPECT_EQ(run("weread_key_status", "{}"), value("false"));
}

// The limit is 2560 bytes of UTF-16, although the message says chars. At two bytes a unit that
// allows 1280 units: 1280 letters fit, and 1281 would need 2562 bytes.
TEST_F(KeyCommands, KeyLengthLimitInUtf16Units) {
  const std::string limit_text =
      "无法保存 openai 凭据: Attribute 'password encoded as UTF-16' is longer than platform "
      "limit of 2560 chars";
  EXPECT_EQ(save("openai", std::string(1280, 'a')), kNull);
  EXPECT_EQ(save("openai", std::string(1281, 'a')), error(limit_text));
  std::string astral;  // each U+1F600 is two UTF-16 code units
  // 640 characters of two units each make exactly 1280, so one more letter goes over the limit.
  for (int i = 0; i < 640; ++i) astral += "\xF0\x9F\x98\x80";
  EXPECT_EQ(save("openai", astral), kNull);
  EXPECT_EQ(save("openai", astral + "a"), error(limit_text));
  std::string cjk;  // three UTF-8 bytes, one UTF-16 unit each
  // This key is 3840 bytes in UTF-8 but still 1280 units, so a limit counted on UTF-8 bytes would
  // wrongly refuse it.
  for (int i = 0; i < 1280; ++i) cjk += "中";
  EXPECT_EQ(save("openai", cjk), kNull);
  // The prefix counts too: 4 + 1277 = 1281 units, one over.
  EXPECT_EQ(weread_save("wrk-" + std::string(1277, 'a')),
            error("无法保存微信读书凭据: Attribute 'password encoded as UTF-16' is longer than "
                  "platform limit of 2560 chars"));
}

// After trimming, a key needs the lower-case prefix and at least one character behind it, so "
// wrk- " fails and "wrk-a" passes. A blank key gets the same format message here, where the llm
// command has a separate one.
TEST_F(KeyCommands, WereadKeyFormat) {
  const Answer format = error("API Key 格式无效，应以 wrk- 开头");
  for (const char* key :
       {"", "   ", "wrk-", " wrk- ", "WRK-abc", "Wrk-abc", "wrkabc", "xwrk-abc", "wr-abc"}) {
    EXPECT_EQ(weread_save(key), format) << key;
  }
  EXPECT_EQ(ctx.store->calls, 0);
  EXPECT_EQ(weread_save("  wrk-a \n"), kNull);
  EXPECT_EQ(stored("weread-api-key"), "wrk-a");
  EXPECT_EQ(run("weread_key_status", "{}"), value("true"));
  EXPECT_EQ(weread_save("wrk-b"), kNull);
  EXPECT_EQ(stored("weread-api-key"), "wrk-b");
  EXPECT_EQ(run("weread_clear_key", "{}"), kNull);
  EXPECT_EQ(run("weread_key_status", "{}"), value("false"));
  EXPECT_EQ(run("weread_clear_key", "{}"), kNull);
}

// Each injected fault, with the whole message of each command.
struct FaultCase {
  const char* label;
  // Applied to the store state before the command runs, so it can break any later store operation.
  void (*inject)(credentials::MemoryStoreState&);
  const char* command;
  const char* payload;
  // Compared as a whole, so both the message and its being an error are checked.
  Answer answer;
};

void write_fails(credentials::MemoryStoreState& s) {
  s.write_error = StoreError{StoreErrorKind::PlatformFailure, "injected write failure", {}};
}
// Save reads back what it wrote, so this fault reaches save as well as get, and each reports it in
// its own words.
void read_fails(credentials::MemoryStoreState& s) {
  s.read_error = StoreError{StoreErrorKind::PlatformFailure, "injected read failure", {}};
}
// Only a save uses this fault: a missing entry is normal for get, but right after a write it means
// the key did not arrive.
void read_finds_nothing(credentials::MemoryStoreState& s) {
  s.read_error = StoreError{StoreErrorKind::NoEntry, {}, {}};
}
void read_back_differs(credentials::MemoryStoreState& s) { s.read_back_mismatch = true; }
void no_access(credentials::MemoryStoreState& s) { s.fail_all_with_no_access("no session bus"); }
void remove_fails(credentials::MemoryStoreState& s) {
  s.remove_error = StoreError{StoreErrorKind::PlatformFailure, "injected delete failure", {}};
}

// Each row names the fault, the command and payload, and the full answer. The last two rows pair
// invalid input with a store that cannot be reached, and the input error must win.
const FaultCase kFaults[] = {
    {"write fails", write_fails, "llm_save_key", R"({"provider":"openai","apiKey":"sk-secret"})",
     error("无法保存 openai 凭据: Platform secure storage failure: injected write failure")},
    {"read-back fails", read_fails, "llm_save_key", R"({"provider":"openai","apiKey":"sk-secret"})",
     error("openai 凭据保存后无法读取: Platform secure storage failure: injected read failure")},
    {"read-back finds nothing", read_finds_nothing, "llm_save_key",
     R"({"provider":"anthropic","apiKey":"sk-secret"})",
     error("anthropic 凭据保存后无法读取: No matching entry found in secure storage")},
    {"read-back differs", read_back_differs, "llm_save_key",
     R"({"provider":"openai","apiKey":"sk-secret"})", error("openai 凭据保存校验失败")},
    {"no access: save", no_access, "llm_save_key", R"({"provider":"openai","apiKey":"sk-secret"})",
     error("无法保存 openai 凭据: Couldn't access platform secure storage: no session bus")},
    {"no access: get", no_access, "llm_get_key", R"({"provider":"openai"})",
     error("无法读取 openai 凭据: Couldn't access platform secure storage: no session bus")},
    {"no access: status", no_access, "llm_key_status", R"({"provider":"openai"})",
     error("无法读取 openai 凭据: Couldn't access platform secure storage: no session bus")},
    {"no access: clear", no_access, "llm_clear_key", R"({"provider":"openai"})",
     error("无法删除 openai 凭据: Couldn't access platform secure storage: no session bus")},
    {"read fails: get", read_fails, "llm_get_key", R"({"provider":"openai"})",
     error("无法读取 openai 凭据: Platform secure storage failure: injected read failure")},
    {"delete fails", remove_fails, "llm_clear_key", R"({"provider":"openai"})",
     error("无法删除 openai 凭据: Platform secure storage failure: injected delete failure")},
    {"weread write fails", write_fails, "weread_save_key", R"({"apiKey":"wrk-secret"})",
     error("无法保存微信读书凭据: Platform secure storage failure: injected write failure")},
    {"weread read-back fails", read_fails, "weread_save_key", R"({"apiKey":"wrk-secret"})",
     error("微信读书凭据保存后无法读取: Platform secure storage failure: injected read failure")},
    {"weread read-back differs", read_back_differs, "weread_save_key", R"({"apiKey":"wrk-secret"})",
     error("微信读书凭据保存校验失败")},
    {"weread no access: save", no_access, "weread_save_key", R"({"apiKey":"wrk-secret"})",
     error("无法保存微信读书凭据: Couldn't access platform secure storage: no session bus")},
    {"weread no access: status", no_access, "weread_key_status", "{}",
     error("无法读取微信读书凭据: Couldn't access platform secure storage: no session bus")},
    {"weread no access: clear", no_access, "weread_clear_key", "{}",
     error("无法删除微信读书凭据: Couldn't access platform secure storage: no session bus")},
    {"weread delete fails", remove_fails, "weread_clear_key", "{}",
     error("无法删除微信读书凭据: Platform secure storage failure: injected delete failure")},
    {"weread format before no access", no_access, "weread_save_key", R"({"apiKey":"WRK-secret"})",
     error("API Key 格式无效，应以 wrk- 开头")},
    {"empty key before no access", no_access, "llm_save_key",
     R"({"provider":"openai","apiKey":" "})", error("API Key 不能为空")},
};

TEST_F(KeyCommands, InjectedFaults) {
  for (const FaultCase& c : kFaults) {
    testing::MemoryContext fresh;
    // An older key is present in every case, so a message that quoted stored text would be caught
    // by the search for it below.
    fresh.store->secrets[{"quorvel", "llm-key-openai"}] = "sk-old";
    c.inject(*fresh.store);
    Answer answer = call(fresh.context, c.command, c.payload);
    EXPECT_EQ(answer, c.answer) << c.label;
    // The sample keys contain "secret" so that this search finds any leak of the submitted key
    // into the answer. The expected messages say "secure", which does not match.
    EXPECT_EQ(answer.text.find("secret"), std::string::npos) << c.label;
    EXPECT_EQ(answer.text.find("sk-old"), std::string::npos) << c.label;
  }
}

// A failed comparison does not undo the write: the new key stays in the store even though the
// caller gets an error.
TEST_F(KeyCommands, FailedVerificationLeavesTheWrittenKey) {
  ctx.store->read_back_mismatch = true;
  EXPECT_EQ(save("openai", "sk-new"), error("openai 凭据保存校验失败"));
  EXPECT_EQ(stored("llm-key-openai"), "sk-new");
}

// Pins the names under which keys are stored. Changing one would leave keys that were already
// saved out of reach.
TEST(KeyEntries, AccountsAndService) {
  KeyEntry llm = llm_key_entry("volcengine");
  ASSERT_TRUE(llm.entry);
  EXPECT_EQ(llm.entry->service, "quorvel");
  EXPECT_EQ(llm.entry->account, "llm-key-volcengine");
  KeyEntry weread = weread_key_entry();
  ASSERT_TRUE(weread.entry);
  EXPECT_EQ(weread.entry->account, "weread-api-key");
  // A refused provider is explained in message, so callers have to test entry before using it.
  EXPECT_EQ(llm_key_entry("VolcEngine").message, "不支持该服务商");
}

}  // namespace
}  // namespace quorvel::commands
