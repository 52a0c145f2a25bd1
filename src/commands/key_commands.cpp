/*
 * Keeps API keys in the credential store and turns each outcome into an Answer. A command first
 * builds the entry that names the secret and stops with that entry's message if this fails; only
 * then does it touch the store. Saving runs through save_and_verify, reading and status checks
 * through read_stored_key, and deletion through clear_entry. A missing entry and a blank secret
 * both count as "no key", not as a failure. The functions hold no state between calls: the store
 * is passed in each time.
 */
#include "commands/key_commands.h"

#include "commands/json_write.h"
#include "commands/model_providers.h"
#include "credentials/entry.h"
#include "text/text.h"

namespace quorvel::commands {

namespace {

using credentials::CredentialStore;
using credentials::Entry;
using credentials::SecretRead;
using credentials::store_error_text;
using credentials::StoreErrorKind;

// Relies on create_entry setting `error` whenever `entry` is empty, because the error is
// dereferenced without a check.
KeyEntry make_key_entry(std::string_view account) {
  credentials::EntryResult created = credentials::create_entry(kCredentialService, account);
  if (!created.entry) {
    return KeyEntry{std::nullopt, "无法访问系统凭据库: " + store_error_text(*created.error)};
  }
  return KeyEntry{std::move(created.entry), {}};
}

bool is_blank(std::string_view text) { return text::trim(text).empty(); }

// Writes the trimmed key, reads it back and compares. Messages by step.
struct SaveMessages {
  std::string write_failed;  // followed by the store error's text
  std::string read_failed;   // followed by the store error's text
  std::string mismatch;
};

// Expects `key` already trimmed, as both callers do; the text read back must equal it byte for
// byte. Success is a JSON null, so the caller learns nothing of the key. An early return names the
// step that failed, and a failed read-back or a mismatch leaves the written secret in the store.
Answer save_and_verify(const CredentialStore& store, const Entry& entry, std::string_view key,
                       const SaveMessages& messages) {
  if (auto error = credentials::write_secret(store, entry, key)) {
    return Answer::error(messages.write_failed + store_error_text(*error));
  }
  SecretRead read = credentials::read_secret(store, entry);
  if (!read.secret) {
    return Answer::error(messages.read_failed + store_error_text(*read.error));
  }
  // Compared before the wipe, which destroys the copy; the result is kept so that the wipe also
  // runs on a mismatch.
  const bool same = *read.secret == key;
  credentials::wipe(*read.secret);
  if (!same) return Answer::error(messages.mismatch);
  return Answer::null();
}

// The stored text when its trimmed form is not empty; nothing for a blank text or no entry.
struct StoredKey {
  std::optional<std::string> key;
  std::optional<credentials::StoreError> error;
};

// Has three outcomes: `error` set, `key` set, or neither when there is nothing to use. Callers
// must test `error` first, since an empty `key` alone does not tell a failed read from a missing
// key.
StoredKey read_stored_key(const CredentialStore& store, const Entry& entry) {
  SecretRead read = credentials::read_secret(store, entry);
  if (read.error) {
    if (read.error->kind == StoreErrorKind::NoEntry) return {};
    return StoredKey{std::nullopt, read.error};
  }
  // A secret of spaces only is reported like a missing entry. The copy is wiped here because no
  // caller will receive it.
  if (is_blank(*read.secret)) {
    credentials::wipe(*read.secret);
    return {};
  }
  // The text goes out as stored, not trimmed. The caller now owns it and has to wipe it.
  return StoredKey{std::move(read.secret), std::nullopt};
}

// Deleting what is not there succeeds, so clearing twice gives null both times. `failed` is the
// message's beginning, to which the store error's text is added.
Answer clear_entry(const CredentialStore& store, const Entry& entry, const std::string& failed) {
  auto error = credentials::delete_secret(store, entry);
  if (!error || error->kind == StoreErrorKind::NoEntry) return Answer::null();
  return Answer::error(failed + store_error_text(*error));
}

}  // namespace

bool is_supported_provider(std::string_view provider) {
  for (std::string_view id : kModelProviderIds) {
    if (id == provider) return true;
  }
  return false;
}

KeyEntry llm_key_entry(std::string_view provider) {
  // Checked before the account name is built, so only listed ids can become part of one. The match
  // is exact, including case.
  if (!is_supported_provider(provider)) return KeyEntry{std::nullopt, "不支持该服务商"};
  return make_key_entry("llm-key-" + std::string(provider));
}

KeyEntry weread_key_entry() { return make_key_entry(kWereadAccount); }

Answer llm_save_key(const CredentialStore& store, std::string_view provider,
                    std::string_view api_key) {
  const std::string_view key = text::trim(api_key);
  // Tested before the provider, so a blank key gets this message even when the provider is unknown
  // too.
  if (key.empty()) return Answer::error("API Key 不能为空");
  KeyEntry entry = llm_key_entry(provider);
  if (!entry.entry) return Answer::error(entry.message);
  const std::string id(provider);
  return save_and_verify(store, *entry.entry, key,
                         SaveMessages{"无法保存 " + id + " 凭据: ", id + " 凭据保存后无法读取: ",
                                      id + " 凭据保存校验失败"});
}

Answer llm_get_key(const CredentialStore& store, std::string_view provider) {
  KeyEntry entry = llm_key_entry(provider);
  if (!entry.entry) return Answer::error(entry.message);
  StoredKey stored = read_stored_key(store, *entry.entry);
  if (stored.error) {
    return Answer::error("无法读取 " + std::string(provider) +
                         " 凭据: " + store_error_text(*stored.error));
  }
  if (!stored.key) return Answer::null();
  // The JSON text must be made before the wipe, as it is built from the stored key. The answer
  // carries its own copy to the caller.
  Answer answer = Answer::value(json_string(*stored.key));
  credentials::wipe(*stored.key);
  return answer;
}

Answer llm_key_status(const CredentialStore& store, std::string_view provider) {
  KeyEntry entry = llm_key_entry(provider);
  if (!entry.entry) return Answer::error(entry.message);
  StoredKey stored = read_stored_key(store, *entry.entry);
  if (stored.error) {
    return Answer::error("无法读取 " + std::string(provider) +
                         " 凭据: " + store_error_text(*stored.error));
  }
  // Only the presence is answered; the key that had to be read to find it out is wiped and goes no
  // further.
  const bool present = stored.key.has_value();
  if (stored.key) credentials::wipe(*stored.key);
  return Answer::value(present ? "true" : "false");
}

Answer llm_clear_key(const CredentialStore& store, std::string_view provider) {
  KeyEntry entry = llm_key_entry(provider);
  if (!entry.entry) return Answer::error(entry.message);
  return clear_entry(store, *entry.entry, "无法删除 " + std::string(provider) + " 凭据: ");
}

Answer weread_save_key(const CredentialStore& store, std::string_view api_key) {
  const std::string_view key = text::trim(api_key);
  // The `<=` refuses the bare prefix: "wrk-" has 4 characters and fails, while "wrk-a" has 5 and
  // passes. Trimming came first, so spaces around a pasted key do no harm.
  if (key.size() <= kWereadKeyPrefix.size() ||
      key.substr(0, kWereadKeyPrefix.size()) != kWereadKeyPrefix) {
    return Answer::error("API Key 格式无效，应以 " + std::string(kWereadKeyPrefix) + " 开头");
  }
  KeyEntry entry = weread_key_entry();
  if (!entry.entry) return Answer::error(entry.message);
  return save_and_verify(store, *entry.entry, key,
                         SaveMessages{"无法保存微信读书凭据: ", "微信读书凭据保存后无法读取: ",
                                      "微信读书凭据保存校验失败"});
}

Answer weread_key_status(const CredentialStore& store) {
  KeyEntry entry = weread_key_entry();
  if (!entry.entry) return Answer::error(entry.message);
  StoredKey stored = read_stored_key(store, *entry.entry);
  if (stored.error)
    return Answer::error("无法读取微信读书凭据: " + store_error_text(*stored.error));
  const bool present = stored.key.has_value();
  if (stored.key) credentials::wipe(*stored.key);
  return Answer::value(present ? "true" : "false");
}

// Needs no look at the stored key first: clear_entry treats a missing entry as done.
Answer weread_clear_key(const CredentialStore& store) {
  KeyEntry entry = weread_key_entry();
  if (!entry.entry) return Answer::error(entry.message);
  return clear_entry(store, *entry.entry, "无法删除微信读书凭据: ");
}

}  // namespace quorvel::commands
