// The credential store of the desktop session: the Secret Service through libsecret.
// Each entry is one item with the attributes "service" and "account", its secret the key as
// UTF-8 text (content type text/plain), so that tools such as secret-tool read it. When no
// Secret Service can be reached every operation fails with NoStorageAccess; nothing falls back
// to a file or to memory.
#pragma once

#include "credentials/store.h"

namespace quorvel::credentials {

CredentialStore make_secret_service_store();

}  // namespace quorvel::credentials
