/*
 * Keeps secrets in a map inside a shared MemoryStoreState, so a caller holding the same pointer
 * can plant faults and inspect what was stored. Each operation takes the mutex, counts the call
 * and returns its planted error if one is set; only then does it touch the map.
 */
#include "credentials/memory_store.h"

#include "credentials/entry.h"

namespace quorvel::credentials {

void MemoryStoreState::fail_all_with_no_access(const std::string& detail) {
  const StoreError error{StoreErrorKind::NoStorageAccess, detail, {}};
  write_error = error;
  read_error = error;
  remove_error = error;
}

CredentialStore make_memory_store(std::shared_ptr<MemoryStoreState> state) {
  CredentialStore store;
  store.write = [state](const Entry& entry, std::string_view secret) -> StoreStatus {
    std::lock_guard lock(state->mutex);
    ++state->calls;
    if (state->write_error) return state->write_error;
    auto& slot = state->secrets[{entry.service, entry.account}];
    // Zeroes the old bytes first, as a shorter new secret would otherwise leave the old tail in
    // the buffer. A slot just created is empty, so nothing happens to it.
    wipe(slot);
    slot.assign(secret);
    return std::nullopt;
  };
  store.read = [state](const Entry& entry) -> SecretRead {
    std::lock_guard lock(state->mutex);
    ++state->calls;
    if (state->read_error) return SecretRead{std::nullopt, state->read_error};
    const auto it = state->secrets.find({entry.service, entry.account});
    if (it == state->secrets.end()) {
      return SecretRead{std::nullopt, StoreError{StoreErrorKind::NoEntry, {}, {}}};
    }
    std::string secret = it->second;
    // With "abc" stored the read gives "abcx", while the map keeps "abc".
    if (state->read_back_mismatch) secret.push_back('x');
    return SecretRead{std::move(secret), std::nullopt};
  };
  store.remove = [state](const Entry& entry) -> StoreStatus {
    std::lock_guard lock(state->mutex);
    ++state->calls;
    if (state->remove_error) return state->remove_error;
    const auto it = state->secrets.find({entry.service, entry.account});
    if (it == state->secrets.end()) return StoreError{StoreErrorKind::NoEntry, {}, {}};
    // Must come before erase, which frees the string.
    wipe(it->second);
    state->secrets.erase(it);
    return std::nullopt;
  };
  return store;
}

}  // namespace quorvel::credentials
