// The credential store: entries (service, account) holding one secret text each.
// A backend is a record of three operations; the checks shared by every backend live in
// entry.h.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::credentials {

enum class StoreErrorKind {
  NoEntry,          // nothing stored under the entry
  NoStorageAccess,  // no session bus, no Secret Service, a locked collection, a dismissed prompt
  PlatformFailure,  // any other failure of the backend
  BadEncoding,      // the stored secret is not valid UTF-8
  TooLong,          // an attribute exceeds its limit
  Invalid,          // an attribute is not acceptable
};

struct StoreError {
  StoreErrorKind kind = StoreErrorKind::PlatformFailure;
  // NoStorageAccess, PlatformFailure: the backend's own text. TooLong: the attribute's name.
  // Invalid: the attribute's name.
  std::string detail;
  // TooLong: the limit. Invalid: the reason.
  std::string limit_or_reason;
  bool operator==(const StoreError&) const = default;
};

// The message of a store error, e.g. "No matching entry found in secure storage".
std::string store_error_text(const StoreError& error);

struct Entry {
  std::string service;
  std::string account;
  bool operator==(const Entry&) const = default;
};

struct SecretRead {
  std::optional<std::string> secret;  // raw bytes as stored
  std::optional<StoreError> error;
};

using StoreStatus = std::optional<StoreError>;

// A backend. `write` replaces any earlier secret of the entry; `remove` of an absent entry
// reports NoEntry.
struct CredentialStore {
  std::function<StoreStatus(const Entry& entry, std::string_view secret)> write;
  std::function<SecretRead(const Entry& entry)> read;
  std::function<StoreStatus(const Entry& entry)> remove;
};

}  // namespace quorvel::credentials
