// Operations on one credential entry, with the limits and checks that hold for every backend.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "credentials/store.h"

namespace quorvel::credentials {

inline constexpr std::size_t kMaxUserNameBytes = 513;
inline constexpr std::size_t kMaxTargetNameBytes = 32767;
inline constexpr std::size_t kMaxSecretUtf16Units = 1280;

struct EntryResult {
  std::optional<Entry> entry;
  std::optional<StoreError> error;
};

// Checks the account and the target name (account "." service); touches nothing in the store.
EntryResult create_entry(std::string_view service, std::string_view account);

// Checks the secret's size (at most 1280 UTF-16 code units) before writing.
StoreStatus write_secret(const CredentialStore& store, const Entry& entry, std::string_view secret);

// The stored text; BadEncoding when the stored bytes are not valid UTF-8.
SecretRead read_secret(const CredentialStore& store, const Entry& entry);

StoreStatus delete_secret(const CredentialStore& store, const Entry& entry);

// Number of UTF-16 code units of valid UTF-8 text.
std::size_t utf16_length(std::string_view utf8);

bool is_valid_utf8(std::string_view bytes);

// Overwrites a string's bytes with zeros before it is released.
void wipe(std::string& secret);

}  // namespace quorvel::credentials
