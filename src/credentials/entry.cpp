/*
 * Applies the size and encoding rules around a backend. create_entry yields an Entry only within
 * the limits, write_secret refuses an oversized secret before the store is called, and read_secret
 * discards a stored value that is not UTF-8. The store is passed in, so calling its own operations
 * directly skips these checks.
 */
#include "credentials/entry.h"

#include <cstring>

namespace quorvel::credentials {

namespace {

StoreError too_long(std::string attribute, std::size_t limit) {
  return StoreError{StoreErrorKind::TooLong, std::move(attribute), std::to_string(limit)};
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
  std::size_t i = 0;
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const auto cont = [&](std::size_t k) { return k < s.size() && (at(k) & 0xC0) == 0x80; };
  while (i < s.size()) {
    const unsigned char b0 = at(i);
    if (b0 < 0x80) {
      ++i;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      if (!cont(i + 1)) return false;
      i += 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      if (!cont(i + 1) || !cont(i + 2)) return false;
      // E0 followed by a byte below A0 would spell a character that fits in two bytes.
      if (b0 == 0xE0 && at(i + 1) < 0xA0) return false;
      // ED followed by A0 to BF would encode the surrogates U+D800 to U+DFFF.
      if (b0 == 0xED && at(i + 1) > 0x9F) return false;
      i += 3;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return false;
      if (b0 == 0xF0 && at(i + 1) < 0x90) return false;
      // F4 90 would already be U+110000, past the last code point.
      if (b0 == 0xF4 && at(i + 1) > 0x8F) return false;
      i += 4;
    } else {
      // Reached by a stray continuation byte, by C0 and C1, which could only start overlong forms,
      // and by F5 to FF.
      return false;
    }
  }
  return true;
}

std::size_t utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  for (const char c : utf8) {
    const unsigned char b = static_cast<unsigned char>(c);
    if ((b & 0xC0) == 0x80) continue;  // continuation byte
    // F0 and above lead a four-byte sequence, which is a surrogate pair in UTF-16; a three-byte
    // character such as E4 B8 AD counts 1.
    units += b >= 0xF0 ? 2 : 1;
  }
  return units;
}

void wipe(std::string& secret) {
  if (!secret.empty()) {
    // Writes through volatile are kept by the compiler even though the bytes are not read again.
    volatile char* p = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i) p[i] = 0;
  }
  secret.clear();
}

EntryResult create_entry(std::string_view service, std::string_view account) {
  EntryResult result;
  if (account.size() > kMaxUserNameBytes) {
    result.error = too_long("user", kMaxUserNameBytes);
    return result;
  }
  // The 1 is the separator: an account of 513 bytes leaves 32767 - 514 = 32253 bytes for the
  // service.
  const std::size_t target_size = account.size() + 1 + service.size();
  if (account.empty() && service.empty()) {
    result.error = StoreError{StoreErrorKind::Invalid, "target", "cannot be empty"};
    return result;
  }
  if (target_size > kMaxTargetNameBytes) {
    result.error = too_long("target", kMaxTargetNameBytes);
    return result;
  }
  result.entry = Entry{std::string(service), std::string(account)};
  return result;
}

StoreStatus write_secret(const CredentialStore& store, const Entry& entry,
                         std::string_view secret) {
  if (utf16_length(secret) > kMaxSecretUtf16Units) {
    // The limit is reported in bytes: 1280 units of 2 bytes are 2560.
    return too_long("password encoded as UTF-16", kMaxSecretUtf16Units * 2);
  }
  return store.write(entry, secret);
}

SecretRead read_secret(const CredentialStore& store, const Entry& entry) {
  SecretRead read = store.read(entry);
  if (read.secret && !is_valid_utf8(*read.secret)) {
    // Zeroed before reset(), which would free the bytes as they are.
    wipe(*read.secret);
    read.secret.reset();
    read.error = StoreError{StoreErrorKind::BadEncoding, {}, {}};
  }
  return read;
}

StoreStatus delete_secret(const CredentialStore& store, const Entry& entry) {
  return store.remove(entry);
}

}  // namespace quorvel::credentials
