/*
 * Checks the text that `bridge_script` builds from a token and a drawing mode, by searching it for
 * fragments; the script itself is not run here.
 */
#include "shell/bridge_script.h"

#include <gtest/gtest.h>

namespace quorvel::shell {
namespace {

TEST(BridgeScript, CarriesTheTokenAndTheGlobals) {
  std::string script = bridge_script("0123456789abcdef0123456789abcdef", Drawing::Gpu);
  // A placeholder still in the text would mean that the token was not filled in.
  EXPECT_EQ(script.find("@TOKEN@"), std::string::npos);
  EXPECT_NE(script.find("const token = '0123456789abcdef0123456789abcdef';"), std::string::npos);
  EXPECT_NE(script.find("'__QUORVEL_BRIDGE__'"), std::string::npos);
  EXPECT_NE(script.find("'__QUORVEL_EVENT__'"), std::string::npos);
  EXPECT_NE(script.find("plugin:dialog|message"), std::string::npos);
  // Events are delivered by a separate piece of script, which must call the same global name that
  // the bridge script contains.
  EXPECT_NE(std::string(kDeliverEventBody).find("__QUORVEL_EVENT__(name, payload)"),
            std::string::npos);
}

TEST(BridgeScript, TellsThePageHowTheViewDraws) {
  std::string gpu = bridge_script("0123456789abcdef0123456789abcdef", Drawing::Gpu);
  std::string software = bridge_script("0123456789abcdef0123456789abcdef", Drawing::Software);
  // The closing brace in the pattern fixes `drawing` as the last property of its object.
  EXPECT_NE(gpu.find("drawing: 'gpu' })"), std::string::npos);
  EXPECT_NE(software.find("drawing: 'software' })"), std::string::npos);
  EXPECT_EQ(software.find("@DRAWING@"), std::string::npos);
}

TEST(BridgeScript, TokensAreRandomHex) {
  std::string a = random_token();
  std::string b = random_token();
  // 32 hex digits stand for 16 bytes.
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace quorvel::shell
