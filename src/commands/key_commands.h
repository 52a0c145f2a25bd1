// The key commands: model providers' keys and the WeChat Read key in the credential store.
// Each function returns the command's whole answer; keys never appear in a message.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/invocation.h"
#include "credentials/store.h"

namespace quorvel::commands {

inline constexpr std::string_view kCredentialService = "quorvel";
inline constexpr std::string_view kWereadAccount = "weread-api-key";
// The four characters that the WeChat Read service puts at the start of its keys.
inline constexpr std::string_view kWereadKeyPrefix = "wrk-";

bool is_supported_provider(std::string_view provider);

struct KeyEntry {
  std::optional<credentials::Entry> entry;
  std::string message;  // set when `entry` is empty
};

// "不支持该服务商" for a provider outside the list; "无法访问系统凭据库: ..." when the entry
// cannot be created.
KeyEntry llm_key_entry(std::string_view provider);
KeyEntry weread_key_entry();

Answer llm_save_key(const credentials::CredentialStore& store, std::string_view provider,
                    std::string_view api_key);
Answer llm_get_key(const credentials::CredentialStore& store, std::string_view provider);
Answer llm_key_status(const credentials::CredentialStore& store, std::string_view provider);
Answer llm_clear_key(const credentials::CredentialStore& store, std::string_view provider);
Answer weread_save_key(const credentials::CredentialStore& store, std::string_view api_key);
Answer weread_key_status(const credentials::CredentialStore& store);
Answer weread_clear_key(const credentials::CredentialStore& store);

}  // namespace quorvel::commands
