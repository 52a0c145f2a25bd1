/*
 * Carries a CredentialStore across a C interface in both directions. Going out, abi_store_of pairs
 * a pointer to the store with the lent_ functions, which rebuild an Entry, run the operation
 * inside lent_call and put its outcome into a reply. Coming in, store_from_abi wraps the three C
 * functions in lambdas that collect a reply in ReplyTexts and turn it back into a StoreStatus or
 * SecretRead. An exception crosses as the result 1 with a text, and status() throws again on the
 * receiving side.
 */
#include "credentials/abi_store.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <utility>

#include "commands/abi_text.h"
#include "credentials/entry.h"

namespace quorvel::credentials {

namespace {

using commands::abi_bytes;
using commands::abi_put;
using commands::abi_view;
using commands::AbiText;

// Invalid is the last enumerator, so the kinds run from 0 to 5. A kind added after it must move
// this bound, or status() turns it into PlatformFailure.
constexpr std::uint32_t kLastErrorKind = static_cast<std::uint32_t>(StoreErrorKind::Invalid);

Entry entry_from_abi(const quorvel_store_entry& entry) {
  return Entry{std::string(abi_view(entry.service)), std::string(abi_view(entry.account))};
}

void report_error(const StoreStatus& status, quorvel_store_reply& reply) {
  if (!status) return;
  reply.has_error = 1;
  reply.error_kind = static_cast<std::uint32_t>(status->kind);
  abi_put(reply.detail, status->detail);
  abi_put(reply.limit_or_reason, status->limit_or_reason);
}

// Runs one operation of the lent store; nothing it throws leaves.
template <class Operation>
std::int32_t lent_call(quorvel_store_reply* reply, Operation&& operation) noexcept {
  try {
    operation(*reply);
    // Also the result when the store reported an error: that one travels in has_error, and 1 is
    // kept for exceptions.
    return 0;
  } catch (const std::exception& ex) {
    abi_put(reply->failure, ex.what());
  } catch (...) {
    abi_put(reply->failure, "the credential store failed");
  }
  return 1;
}

const CredentialStore& lent(void* self) { return *static_cast<const CredentialStore*>(self); }

std::int32_t lent_write(void* self, const quorvel_store_entry* entry, quorvel_bytes secret,
                        quorvel_store_reply* reply) {
  return lent_call(reply, [&](quorvel_store_reply& out) {
    report_error(lent(self).write(entry_from_abi(*entry), abi_view(secret)), out);
  });
}

std::int32_t lent_read(void* self, const quorvel_store_entry* entry, quorvel_store_reply* reply) {
  return lent_call(reply, [&](quorvel_store_reply& out) {
    SecretRead read = lent(self).read(entry_from_abi(*entry));
    if (read.secret) {
      out.has_secret = 1;
      abi_put(out.secret, *read.secret);
      // The secret has been handed over, so the local copy is zeroed before it is released.
      wipe(*read.secret);
    }
    report_error(read.error, out);
  });
}

std::int32_t lent_remove(void* self, const quorvel_store_entry* entry, quorvel_store_reply* reply) {
  return lent_call(reply, [&](quorvel_store_reply& out) {
    report_error(lent(self).remove(entry_from_abi(*entry)), out);
  });
}

// The texts of one reply, received on this side.
struct ReplyTexts {
  AbiText secret;
  AbiText detail;
  AbiText limit_or_reason;
  AbiText failure;
  quorvel_store_reply reply{};

  ReplyTexts() {
    reply.secret = secret.sink();
    reply.detail = detail.sink();
    reply.limit_or_reason = limit_or_reason.sink();
    reply.failure = failure.sink();
  }
  // A copy would hold sinks taken from the first object's texts.
  ReplyTexts(const ReplyTexts&) = delete;
  ReplyTexts& operator=(const ReplyTexts&) = delete;
  // Runs as well when status() throws, so a received secret is zeroed on that path too.
  ~ReplyTexts() { wipe(secret.text); }

  // The outcome's store error; throws when the operation gave none, or a text was not copied.
  StoreStatus status(std::int32_t result) {
    // A nonzero result means that the operation threw, so has_error is not looked at.
    if (result != 0) {
      if (failure.failed) throw std::bad_alloc();
      throw std::runtime_error(failure.text.empty() ? "the credential store failed" : failure.text);
    }
    if (secret.failed || detail.failed || limit_or_reason.failed) throw std::bad_alloc();
    if (reply.has_error == 0) return std::nullopt;
    // A kind of 6 or more has no enumerator here and becomes PlatformFailure, with its texts kept.
    const std::uint32_t kind = reply.error_kind <= kLastErrorKind
                                   ? reply.error_kind
                                   : static_cast<std::uint32_t>(StoreErrorKind::PlatformFailure);
    // Moves the texts out, so status() can be asked only once per reply.
    return StoreError{static_cast<StoreErrorKind>(kind), std::move(detail.text),
                      std::move(limit_or_reason.text)};
  }
};

quorvel_store_entry abi_entry(const Entry& entry) {
  return {abi_bytes(entry.service), abi_bytes(entry.account)};
}

}  // namespace

quorvel_credential_store abi_store_of(const CredentialStore& store) {
  // One missing operation gives a table of nulls, not a partly filled one.
  if (!store.write || !store.read || !store.remove) return {};
  return {const_cast<CredentialStore*>(&store), lent_write, lent_read, lent_remove};
}

CredentialStore store_from_abi(quorvel_credential_store store) {
  if (store.write == nullptr || store.read == nullptr || store.remove == nullptr) return {};
  CredentialStore wrapped;
  // The table is captured by value, but self is only a pointer: what it points to must outlive
  // every call of the wrapped store.
  wrapped.write = [store](const Entry& entry, std::string_view secret) {
    const quorvel_store_entry at = abi_entry(entry);
    ReplyTexts texts;
    return texts.status(store.write(store.self, &at, abi_bytes(secret), &texts.reply));
  };
  wrapped.read = [store](const Entry& entry) {
    const quorvel_store_entry at = abi_entry(entry);
    ReplyTexts texts;
    SecretRead read;
    // Comes before the secret is taken: it throws on a failed call or copy, so a secret that did
    // not arrive whole is not returned.
    read.error = texts.status(store.read(store.self, &at, &texts.reply));
    // Copied, so that the received text is wiped where it was received.
    if (texts.reply.has_secret != 0) read.secret = texts.secret.text;
    return read;
  };
  wrapped.remove = [store](const Entry& entry) {
    const quorvel_store_entry at = abi_entry(entry);
    ReplyTexts texts;
    return texts.status(store.remove(store.self, &at, &texts.reply));
  };
  return wrapped;
}

}  // namespace quorvel::credentials
