/*
 * Pins the exact error messages, the size limits at their edges, the UTF-8 rules and the checks
 * that read_secret and write_secret add around a store. The store tests run on the in-memory
 * backend and keep its state pointer, through which they plant a stored value directly or count
 * the calls that arrived.
 */
#include <gtest/gtest.h>

#include "credentials/entry.h"
#include "credentials/memory_store.h"

namespace quorvel::credentials {
namespace {

TEST(StoreErrorText, EveryKind) {
  EXPECT_EQ(store_error_text({StoreErrorKind::NoEntry, {}, {}}),
            "No matching entry found in secure storage");
  EXPECT_EQ(store_error_text({StoreErrorKind::NoStorageAccess, "Could not connect", {}}),
            "Couldn't access platform secure storage: Could not connect");
  EXPECT_EQ(store_error_text({StoreErrorKind::PlatformFailure, "boom", {}}),
            "Platform secure storage failure: boom");
  EXPECT_EQ(store_error_text({StoreErrorKind::BadEncoding, {}, {}}), "Data is not UTF-8 encoded");
  EXPECT_EQ(store_error_text({StoreErrorKind::TooLong, "user", "513"}),
            "Attribute 'user' is longer than platform limit of 513 chars");
  EXPECT_EQ(store_error_text({StoreErrorKind::Invalid, "target", "cannot be empty"}),
            "Attribute target is invalid: cannot be empty");
}

TEST(CreateEntry, Limits) {
  // Exactly at the limit: 513 bytes pass, and one more fails below.
  EXPECT_TRUE(create_entry("quorvel", std::string(513, 'a')).entry);
  EntryResult user = create_entry("quorvel", std::string(514, 'a'));
  ASSERT_TRUE(user.error);
  EXPECT_EQ(store_error_text(*user.error),
            "Attribute 'user' is longer than platform limit of 513 chars");
  // The service alone would fit, but account and separator count too: 1 + 1 + 32767 = 32769.
  EntryResult target = create_entry(std::string(32767, 's'), "a");
  ASSERT_TRUE(target.error);
  EXPECT_EQ(store_error_text(*target.error),
            "Attribute 'target' is longer than platform limit of 32767 chars");
  EntryResult empty = create_entry("", "");
  ASSERT_TRUE(empty.error);
  EXPECT_EQ(empty.error->kind, StoreErrorKind::Invalid);
}

TEST(Utf8, ValidityAndUtf16Length) {
  EXPECT_TRUE(is_valid_utf8(""));
  EXPECT_TRUE(is_valid_utf8("a\0b"));
  EXPECT_TRUE(is_valid_utf8("中\xF0\x9F\x98\x80"));
  // In order: a byte that starts nothing, a cut-off pair, an overlong form, a surrogate, a value
  // above U+10FFFF and a three-byte sequence missing its last byte.
  for (const char* bad :
       {"\xFF", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE4\xB8"}) {
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
  }
  EXPECT_EQ(utf16_length("abc"), 3u);
  EXPECT_EQ(utf16_length("中文"), 2u);
  // The lead byte F0 counts 2 and its three continuation bytes count nothing.
  EXPECT_EQ(utf16_length("\xF0\x9F\x98\x80"), 2u);
}

TEST(SecretOperations, ReadRefusesBytesThatAreNotUtf8) {
  auto state = std::make_shared<MemoryStoreState>();
  CredentialStore store = make_memory_store(state);
  const Entry entry{"quorvel", "a"};
  // Put straight into the map, a continuation byte with no lead before it.
  state->secrets[{"quorvel", "a"}] = "\x80";
  SecretRead read = read_secret(store, entry);
  EXPECT_FALSE(read.secret);
  ASSERT_TRUE(read.error);
  EXPECT_EQ(read.error->kind, StoreErrorKind::BadEncoding);
}

TEST(SecretOperations, OverlongSecretIsRefusedBeforeTheBackend) {
  auto state = std::make_shared<MemoryStoreState>();
  CredentialStore store = make_memory_store(state);
  // One unit over the limit of 1280, as each ASCII byte is one UTF-16 unit.
  StoreStatus status = write_secret(store, Entry{"quorvel", "a"}, std::string(1281, 'x'));
  ASSERT_TRUE(status);
  EXPECT_EQ(status->kind, StoreErrorKind::TooLong);
  // The memory store counts a call before anything else, so 0 proves that write was not reached.
  EXPECT_EQ(state->calls, 0);
}

}  // namespace
}  // namespace quorvel::credentials
