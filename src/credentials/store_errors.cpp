/*
 * Turns a StoreError into a one-line message, using detail and limit_or_reason in the way each
 * kind fills them.
 */
#include "credentials/store.h"

namespace quorvel::credentials {

std::string store_error_text(const StoreError& error) {
  switch (error.kind) {
    case StoreErrorKind::NoEntry: return "No matching entry found in secure storage";
    case StoreErrorKind::NoStorageAccess:
      return "Couldn't access platform secure storage: " + error.detail;
    case StoreErrorKind::PlatformFailure: return "Platform secure storage failure: " + error.detail;
    case StoreErrorKind::BadEncoding: return "Data is not UTF-8 encoded";
    case StoreErrorKind::TooLong:
      return "Attribute '" + error.detail + "' is longer than platform limit of " +
             error.limit_or_reason + " chars";
    case StoreErrorKind::Invalid:
      return "Attribute " + error.detail + " is invalid: " + error.limit_or_reason;
  }
  // Reached only by a value outside the enumerators. The switch has no default label, so compilers
  // can warn when a new kind lacks a case.
  return "Platform secure storage failure: " + error.detail;
}

}  // namespace quorvel::credentials
