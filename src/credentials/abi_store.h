// A credential store across the network module's C interface (commands/network_module_abi.h),
// in both directions: a store of this side lent to the other, and the other side's store used
// here as a CredentialStore.
#pragma once

#include "commands/network_module_abi.h"
#include "credentials/store.h"

namespace quorvel::credentials {

// Lends `store`, which must outlive every call made through the result. An empty store lends
// null operations.
quorvel_credential_store abi_store_of(const CredentialStore& store);

// The other side's store. An operation that gave no result throws std::runtime_error with its
// reason, as the store itself threw; null operations give an empty CredentialStore.
CredentialStore store_from_abi(quorvel_credential_store store);

}  // namespace quorvel::credentials
