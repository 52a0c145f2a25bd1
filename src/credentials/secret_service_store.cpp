/*
 * Keeps each entry as an item of the Secret Service, through libsecret's blocking calls. Every
 * operation opens the service, builds the attribute table and then stores or searches; a GError
 * passes through classify, which separates a store that cannot be reached from one that failed. A
 * write stores the new item first and then lets remove_other_items delete the rest, while a read
 * takes the first item found. An unlock prompt can hold up the calling thread until the user
 * answers. Smart pointers own the single handles, but lists of items are freed by hand.
 */
#include "credentials/secret_service_store.h"

#include <libsecret/secret.h>

#include <memory>
#include <string_view>

namespace quorvel::credentials {

namespace {

constexpr const char* kSchemaName = "com.quorvel.app.Credential";

// Static, so the pointer stays valid for every later call; the null name ends the attribute list.
const SecretSchema* quorvel_schema() {
  // DONT_MATCH_NAME: items that other tools stored with the same attributes are found too.
  static const SecretSchema schema = {kSchemaName,
                                      SECRET_SCHEMA_DONT_MATCH_NAME,
                                      {
                                          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

// unique_ptr calls its deleter only for a non-null pointer, so an ErrorPtr may wrap a GError that
// was never set.
struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
struct GObjectUnref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
struct HashTableUnref {
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
struct SecretValueUnref {
  void operator()(SecretValue* v) const { secret_value_unref(v); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using ServicePtr = std::unique_ptr<SecretService, GObjectUnref>;
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

// Codes are unique only within a domain, so the domain is compared first. An error from another
// domain gives false and ends as PlatformFailure. The error must not be null.
bool is_no_access(const GError* error) {
  if (error->domain == SECRET_ERROR) {
    return error->code == SECRET_ERROR_IS_LOCKED || error->code == SECRET_ERROR_NO_SUCH_OBJECT;
  }
  if (error->domain == G_DBUS_ERROR) {
    switch (error->code) {
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_SERVER:
      case G_DBUS_ERROR_NO_REPLY:
      case G_DBUS_ERROR_TIMEOUT:
      case G_DBUS_ERROR_TIMED_OUT:
      case G_DBUS_ERROR_DISCONNECTED:
      case G_DBUS_ERROR_ACCESS_DENIED:
      case G_DBUS_ERROR_AUTH_FAILED:
      case G_DBUS_ERROR_FILE_NOT_FOUND:
      case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
      case G_DBUS_ERROR_SPAWN_FAILED:
      case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
      case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND: return true;
      default: return false;
    }
  }
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CANCELLED:  // a dismissed prompt
      case G_IO_ERROR_NOT_FOUND:  // the bus socket does not exist
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_CLOSED:
      case G_IO_ERROR_NOT_CONNECTED:
      case G_IO_ERROR_BROKEN_PIPE:
      case G_IO_ERROR_PERMISSION_DENIED:
      case G_IO_ERROR_TIMED_OUT:
      case G_IO_ERROR_FAILED:  // no bus address, autolaunch impossible
        return true;
      default: return false;
    }
  }
  return false;
}

StoreError classify(const GError* error) {
  // Copied, as the message belongs to the GError, which the caller frees.
  const std::string text = error->message != nullptr ? error->message : "unknown error";
  if (is_no_access(error)) return StoreError{StoreErrorKind::NoStorageAccess, text, {}};
  return StoreError{StoreErrorKind::PlatformFailure, text, {}};
}

StoreError no_access(const char* text) {
  return StoreError{StoreErrorKind::NoStorageAccess, text, {}};
}

StoreError no_entry() { return StoreError{StoreErrorKind::NoEntry, {}, {}}; }

AttributesPtr attributes_of(const Entry& entry) {
  // The table releases its keys and values with g_free, so each one inserted must be a g_strdup
  // copy, the literal names included.
  GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  g_hash_table_insert(table, g_strdup("service"), g_strdup(entry.service.c_str()));
  g_hash_table_insert(table, g_strdup("account"), g_strdup(entry.account.c_str()));
  return AttributesPtr(table);
}

// libsecret keeps one service proxy per process and hands out references to it.
ServicePtr open_service(SecretServiceFlags flags, std::optional<StoreError>& failure) {
  GError* raw = nullptr;
  SecretService* service = secret_service_get_sync(flags, nullptr, &raw);
  ErrorPtr error(raw);
  if (service == nullptr) {
    // A null service without a GError counts as no access too.
    failure = error ? classify(error.get()) : no_access("the Secret Service is not available");
    return nullptr;
  }
  return ServicePtr(service);
}

// An item as write_item stores it: the schema's name and the entry's two attributes alone.
bool is_own_item(SecretItem* item) {
  gchar* schema_name = secret_item_get_schema_name(item);
  const bool ours = schema_name != nullptr && std::string_view(schema_name) == kSchemaName;
  g_free(schema_name);
  if (!ours) return false;
  AttributesPtr attributes(secret_item_get_attributes(item));
  // The three are service, account and xdg:schema, in which libsecret records the schema's name.
  // An item carrying one more attribute counts 4 and is not taken for ours.
  return attributes && g_hash_table_size(attributes.get()) == 3;
}

bool holds_secret(SecretItem* item, std::string_view secret) {
  ValuePtr value(secret_item_get_secret(item));
  // Null when the secret was not loaded.
  if (!value) return false;
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  // Compared by length, so a zero byte inside the secret does not end the comparison.
  return std::string_view(bytes, length) == secret;
}

StoreError item_failure(const GError* error, const char* otherwise) {
  // classify needs a GError; without one the caller's fixed text is used.
  return error ? classify(error) : StoreError{StoreErrorKind::PlatformFailure, otherwise, {}};
}

// After a store: deletes every other item of the entry (those that other tools stored for it,
// and an older one of ours in another collection), keeping the one that holds `secret`, so that
// a read finds the saved key alone.
StoreStatus remove_other_items(SecretService* service, const Entry& entry,
                               std::string_view secret) {
  AttributesPtr attributes = attributes_of(entry);
  GError* raw = nullptr;
  // SECRET_SEARCH_ALL is needed to get more than one match, and the secrets must be loaded for
  // holds_secret to compare them.
  GList* items = secret_service_search_sync(
      service, quorvel_schema(), attributes.get(),
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                     SECRET_SEARCH_LOAD_SECRETS),
      nullptr, &raw);
  ErrorPtr error(raw);
  if (error) {
    g_list_free_full(items, g_object_unref);
    return classify(error.get());
  }
  StoreStatus status;
  bool kept = false;
  for (GList* node = items; node != nullptr && !status; node = node->next) {
    SecretItem* item = SECRET_ITEM(node->data);
    // Only the first match is kept: of two own items with the same secret, the second is deleted.
    if (!kept && !secret_item_get_locked(item) && is_own_item(item) && holds_secret(item, secret)) {
      kept = true;
      continue;
    }
    if (secret_item_get_locked(item)) {
      // The new key is already stored at this point and is not rolled back; the error says that
      // another item of the entry remains.
      status = no_access("the collection holding an item of the entry is locked");
      // Leaves by break, not return, so that the list is freed below.
      break;
    }
    GError* delete_raw = nullptr;
    if (!secret_item_delete_sync(item, nullptr, &delete_raw)) {
      ErrorPtr delete_error(delete_raw);
      // A set status ends the loop, so the items after this one stay.
      status = item_failure(delete_error.get(), "an older item of the entry was not deleted");
    }
  }
  g_list_free_full(items, g_object_unref);
  return status;
}

// Stores the key as our item, replacing our own, then removes what other tools stored for the
// same entry: nothing is deleted before the new key is in place.
StoreStatus write_item(const Entry& entry, std::string_view secret) {
  std::optional<StoreError> failure;
  // A session is needed to transfer the secret to the service.
  ServicePtr service = open_service(SECRET_SERVICE_OPEN_SESSION, failure);
  if (!service) return failure;
  AttributesPtr attributes = attributes_of(entry);
  // The length is passed because a string_view need not end in a zero byte.
  ValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
  // The label is for people looking through their keyring; searches here go by the attributes.
  const std::string label = "Quorvel: " + entry.account;
  GError* raw = nullptr;
  const gboolean stored = secret_service_store_sync(service.get(), quorvel_schema(),
                                                    attributes.get(), SECRET_COLLECTION_DEFAULT,
                                                    label.c_str(), value.get(), nullptr, &raw);
  ErrorPtr error(raw);
  // Returning here leaves the entry's other items untouched.
  if (!stored) return item_failure(error.get(), "the item was not stored");
  return remove_other_items(service.get(), entry, secret);
}

SecretRead read_item(const Entry& entry) {
  std::optional<StoreError> failure;
  ServicePtr service = open_service(SECRET_SERVICE_OPEN_SESSION, failure);
  if (!service) return SecretRead{std::nullopt, failure};
  AttributesPtr attributes = attributes_of(entry);
  GError* raw = nullptr;
  // Without SECRET_SEARCH_ALL at most one item comes back.
  GList* items = secret_service_search_sync(
      service.get(), quorvel_schema(), attributes.get(),
      static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
      &raw);
  ErrorPtr error(raw);
  if (error) {
    g_list_free_full(items, g_object_unref);
    return SecretRead{std::nullopt, classify(error.get())};
  }
  // An empty list without an error means that the search worked and found nothing.
  if (items == nullptr) return SecretRead{std::nullopt, no_entry()};

  SecretItem* item = SECRET_ITEM(items->data);
  SecretRead read;
  // Still locked although the search asked to unlock it. Reported as no access, so that the caller
  // does not take the key for missing.
  if (secret_item_get_locked(item)) {
    read.error = no_access("the collection holding the item is locked");
  } else {
    ValuePtr value(secret_item_get_secret(item));
    if (!value) {
      read.error = no_access("the secret of the item could not be loaded");
    } else {
      gsize length = 0;
      const gchar* bytes = secret_value_get(value.get(), &length);
      // Copies the bytes while value still owns them; read_secret is what checks that they are
      // UTF-8.
      read.secret = std::string(bytes, length);
    }
  }
  g_list_free_full(items, g_object_unref);
  return read;
}

// Deletes every matching item. A locked item is not reported as absent: it still exists.
StoreStatus remove_item(const Entry& entry) {
  std::optional<StoreError> failure;
  // Deleting transfers no secret, so no session is asked for.
  ServicePtr service = open_service(SECRET_SERVICE_NONE, failure);
  if (!service) return failure;
  AttributesPtr attributes = attributes_of(entry);
  GError* raw = nullptr;
  GList* items = secret_service_search_sync(
      service.get(), quorvel_schema(), attributes.get(),
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK), nullptr, &raw);
  ErrorPtr error(raw);
  if (error) {
    g_list_free_full(items, g_object_unref);
    return classify(error.get());
  }
  if (items == nullptr) return no_entry();
  StoreStatus status;
  // Items are deleted one by one and not restored: if the second of three is locked, the first is
  // gone and the other two stay.
  for (GList* node = items; node != nullptr && !status; node = node->next) {
    SecretItem* item = SECRET_ITEM(node->data);
    if (secret_item_get_locked(item)) {
      status = no_access("the collection holding the item is locked");
      break;
    }
    GError* delete_raw = nullptr;
    if (!secret_item_delete_sync(item, nullptr, &delete_raw)) {
      ErrorPtr delete_error(delete_raw);
      status = delete_error
                   ? classify(delete_error.get())
                   : StoreError{StoreErrorKind::PlatformFailure, "the item was not deleted", {}};
    }
  }
  g_list_free_full(items, g_object_unref);
  return status;
}

}  // namespace

// The operations are plain functions without state, and each opens the service itself. Making the
// store therefore contacts nothing, and an unreachable service shows only at the first operation.
CredentialStore make_secret_service_store() {
  return CredentialStore{write_item, read_item, remove_item};
}

}  // namespace quorvel::credentials
