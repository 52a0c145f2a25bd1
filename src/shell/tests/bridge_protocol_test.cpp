/*
 * Checks the rules between the page's bridge and the command layer as plain functions, without a
 * web view. A message is accepted by its page, its shape and its token together; an answer becomes
 * either a value text or an error envelope; absent arguments become an empty object. The first two
 * tests walk tables, so a new case is a new row.
 */
#include "shell/bridge_protocol.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace quorvel::shell {
namespace {

constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef";

TEST(BridgeProtocol, AcceptsOnlyTheAppPagesOwnMessages) {
  struct Case {
    const char* what;
    // nullopt stands for a view that has no document yet, which is distinct from a document with a
    // blank address.
    std::optional<std::string_view> page;
    bool is_object;
    std::string_view token;
    std::string_view expected;
    bool accepted;
  };
  const std::string_view app = "quorvel://localhost/index.html";
  // Every refused row but the last changes one field of the first row, so a failure points to one
  // check. The token rows cover a prefix (16 of 32 characters), an extra character (33) and
  // another letter case. The last row empties both tokens: they are equal, so equality alone must
  // not be enough.
  const Case cases[] = {
      {"the app page's own message", app, true, kToken, kToken, true},
      {"the app origin without a path", "quorvel://localhost", true, kToken, kToken, true},
      {"a page of another start", "quorvel://localhost/cards.html?x=1", true, kToken, kToken, true},
      {"no document yet", std::nullopt, true, kToken, kToken, false},
      {"a blank document", "about:blank", true, kToken, kToken, false},
      {"another origin holding the token", "https://example.com/", true, kToken, kToken, false},
      {"a look-alike host", "quorvel://localhost.evil.example/", true, kToken, kToken, false},
      {"a frame's document as the page", "blob:quorvel://localhost/1234", true, kToken, kToken,
       false},
      // A subframe of an app page shares its page but was never given the token.
      {"a frame without the token", app, true, "", kToken, false},
      {"a wrong token", app, true, "fedcba9876543210fedcba9876543210", kToken, false},
      {"the token's first half", app, true, kToken.substr(0, 16), kToken, false},
      {"the token and more", app, true, "0123456789abcdef0123456789abcdef0", kToken, false},
      {"the token in capitals", app, true, "0123456789ABCDEF0123456789ABCDEF", kToken, false},
      {"a message that is no object", app, false, kToken, kToken, false},
      {"no token on either side", app, true, "", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(accept_bridge_message(BridgeMessage{c.page, c.is_object, c.token}, c.expected),
              c.accepted)
        << c.what;
  }
}

TEST(BridgeProtocol, RepliesWithTheValueOrAnErrorEnvelope) {
  struct Case {
    commands::Answer answer;
    BridgeReply reply;
  };
  const Case cases[] = {
      {commands::Answer::null(), {true, "null"}},
      {commands::Answer::value(R"({"a":[1,"x"]})"), {true, R"({"a":[1,"x"]})"}},
      // A value text is passed on as it is; the web view parses it.
      {commands::Answer::value("not json"), {true, "not json"}},
      {commands::Answer::error("boom"), {false, R"({"ok":false,"error":"boom"})"}},
      {commands::Answer::error(""), {false, R"({"ok":false,"error":""})"}},
      {commands::Answer::error("say \"hi\"\n\\ \x01"),
       {false, R"({"ok":false,"error":"say \"hi\"\n\\ \u0001"})"}},
      {commands::Answer::error("不支持该服务商"),
       {false, R"({"ok":false,"error":"不支持该服务商"})"}},
  };
  for (const Case& c : cases) {
    const BridgeReply reply = bridge_reply(c.answer);
    // Compares the reply's text, so the envelope's key order and spacing count here; the parsing
    // below shows that the escaping gives back the original text.
    EXPECT_EQ(reply, c.reply) << c.answer.text;
    if (!reply.is_value) {
      // The page's promise rejects with the error text itself.
      const nlohmann::json envelope = nlohmann::json::parse(reply.json);
      EXPECT_EQ(envelope.size(), 2u);
      EXPECT_EQ(envelope.at("ok"), false);
      EXPECT_EQ(envelope.at("error"), c.answer.text);
    }
  }
  // Compared after parsing, so only the keys and values of this fixed reply matter, not its
  // layout.
  const nlohmann::json malformed = nlohmann::json::parse(kMalformedAnswerReply);
  EXPECT_EQ(malformed, (nlohmann::json{{"ok", false}, {"error", "malformed command answer"}}));
  EXPECT_EQ(kBridgeRefusal, "bridge message refused: not from the application's page");
}

TEST(BridgeProtocol, ArgumentsDefaultToAnEmptyObject) {
  // Only a missing text turns into {}. The JSON text null is passed on unchanged, as is an object.
  EXPECT_EQ(bridge_arguments(nullptr), "{}");
  EXPECT_EQ(bridge_arguments(R"({"provider":"openai"})"), R"({"provider":"openai"})");
  EXPECT_EQ(bridge_arguments("null"), "null");
}

}  // namespace
}  // namespace quorvel::shell
