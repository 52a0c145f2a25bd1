// An in-memory credential store for tests and the test driver, with injectable faults.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "credentials/store.h"

namespace quorvel::credentials {

struct MemoryStoreState {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, std::string> secrets;  // (service, account)
  // Faults: each set error is returned by its operation instead of doing it.
  std::optional<StoreError> write_error;
  std::optional<StoreError> read_error;
  std::optional<StoreError> remove_error;
  bool read_back_mismatch = false;  // reads return the stored text with a byte appended
  int calls = 0;                    // operations that reached the store

  // Every operation fails as if no storage were reachable.
  void fail_all_with_no_access(const std::string& detail);
};

CredentialStore make_memory_store(std::shared_ptr<MemoryStoreState> state);

}  // namespace quorvel::credentials
