// The WHATWG basic URL parser without a base URL or state override: every input is read as
// an absolute URL. Works on UTF-8 bytes; every byte above 0x7F is percent-encoded where the
// standard encodes code points, which gives the same result.
#include "outbound/url.h"

#include <unicode/uidna.h>

#include <array>
#include <cstring>
#include <memory>

#include "outbound/ascii.h"
#include "outbound/utf8_decode.h"

namespace quorvel::outbound {

namespace {

// Being in this table is what makes a scheme special, which changes how the parser treats slashes,
// hosts and empty paths. The port is the one the parser drops as redundant; "file" has none. Names
// are lower case because the parser lowers the scheme before looking it up.
struct SpecialScheme {
  std::string_view name;
  std::optional<std::uint16_t> port;
};
constexpr std::array<SpecialScheme, 6> kSpecialSchemes = {{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

const SpecialScheme* special_scheme(std::string_view scheme) {
  for (const SpecialScheme& s : kSpecialSchemes) {
    if (s.name == scheme) return &s;
  }
  return nullptr;
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Needs a character that is_hex accepts: 'F' is lowered to 'f' and gives 5 + 10 = 15.
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  return ascii_lower(c) - 'a' + 10;
}

// Percent-encode sets, as predicates over one byte.
enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

// The sets nest: Userinfo takes in Path, and Path and SpecialQuery take in Query. Fragment stands
// apart, since it encodes the backtick but not '#'. Control bytes, 0x7F and the bytes of non-ASCII
// characters are encoded in all of them.
bool in_encode_set(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  switch (set) {
    case EncodeSet::C0Control: return false;
    case EncodeSet::Fragment: return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::Query: return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::SpecialQuery: return in_encode_set(c, EncodeSet::Query) || c == '\'';
    case EncodeSet::Path:
      return in_encode_set(c, EncodeSet::Query) || c == '?' || c == '^' || c == '`' || c == '{' ||
             c == '}';
    case EncodeSet::Userinfo:
      return in_encode_set(c, EncodeSet::Path) || c == '/' || c == ':' || c == ';' || c == '=' ||
             c == '@' || (c >= '[' && c <= ']') || c == '|';
  }
  return true;
}

// A space in a path becomes "%20". '%' itself is in none of the sets, so escapes already in the
// input pass through unchanged and are not encoded twice.
void percent_encode_byte(std::string& out, unsigned char c, EncodeSet set) {
  if (!in_encode_set(c, set)) {
    out += static_cast<char>(c);
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

void percent_encode(std::string& out, std::string_view text, EncodeSet set) {
  for (char c : text) percent_encode_byte(out, static_cast<unsigned char>(c), set);
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hex digits after it is copied as it stands. Decoded output is not scanned
    // again, so "%2541" gives "%41" and not "A".
    if (text[i] == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// '%' is missing here because opaque hosts keep their escapes. is_forbidden_domain_byte adds it,
// since a domain has been percent-decoded by then and a '%' left over is an error.
bool is_forbidden_host_byte(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|': return true;
    default: return false;
  }
}

bool is_forbidden_domain_byte(unsigned char c) {
  return is_forbidden_host_byte(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// ---- IPv4 ----

enum class NumberResult { Ok, Failure };

// Parses one IPv4 part (decimal, 0x hexadecimal, 0 octal). Values beyond 2^32 saturate.
NumberResult parse_ipv4_number(std::string_view input, std::uint64_t& out) {
  if (input.empty()) return NumberResult::Failure;
  int radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    radix = 16;
    input.remove_prefix(2);
  } else if (input.size() >= 2 && input[0] == '0') {
    // A single "0" is too short for this branch and is read as decimal, so the octal branch always
    // has at least one character left to read.
    radix = 8;
    input.remove_prefix(1);
  }
  // "0x" with nothing after it leaves the loop below without a turn and counts as 0.
  out = 0;
  for (char c : input) {
    int digit = 0;
    if (radix == 16 && is_hex(c)) {
      digit = hex_value(c);
    } else if (radix == 10 && is_digit(c)) {
      digit = c - '0';
    } else if (radix == 8 && c >= '0' && c <= '7') {
      digit = c - '0';
    } else {
      return NumberResult::Failure;
    }
    out = out * radix + digit;
    // Clamping after each digit keeps a long number from wrapping round to a small valid one. 2^33
    // is above every limit parse_ipv4 compares with, so a clamped value is refused there.
    if (out > (std::uint64_t{1} << 33)) out = std::uint64_t{1} << 33;
  }
  return NumberResult::Ok;
}

// Returns at least one part, even for empty input, so callers may use back() unchecked.
// Neighbouring dots give empty parts: "a..b" yields "a", "" and "b". The parts are views into the
// argument.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = s.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, dot - start));
    start = dot + 1;
  }
}

bool ends_in_a_number(std::string_view input) {
  std::vector<std::string_view> parts = split_dots(input);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty()) {
    bool digits = true;
    for (char c : last) digits = digits && is_digit(c);
    if (digits) return true;
  }
  std::uint64_t ignored = 0;
  return parse_ipv4_number(last, ignored) == NumberResult::Ok;
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  std::vector<std::string_view> parts = split_dots(input);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    std::uint64_t n = 0;
    if (parse_ipv4_number(part, n) == NumberResult::Failure) return std::nullopt;
    numbers.push_back(n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t ipv4 = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(ipv4);
}

// ---- IPv6 ----

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  int piece_index = 0;
  std::optional<int> compress;
  std::size_t p = 0;
  // Reading past the end yields NUL, so looking ahead needs no bounds check. A real NUL in the
  // input looks the same, which is why eof() is asked separately.
  const auto at = [&](std::size_t i) -> char { return i < input.size() ? input[i] : '\0'; };
  const auto eof = [&] { return p >= input.size(); };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    ++piece_index;
    // `compress` remembers the piece at which the run of zeros ends for now; the pieces read after
    // it are moved to the back once the length is known.
    compress = piece_index;
  }
  while (!eof()) {
    if (piece_index == 8) return std::nullopt;
    if (at(p) == ':') {
      // The separator after a piece has already been consumed, so a colon here is the second one
      // of a "::", and only one of those is allowed.
      if (compress) return std::nullopt;
      ++p;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    // Stops after four digits. A fifth one is then neither a colon nor the end, and the address is
    // refused below.
    while (length < 4 && !eof() && is_hex(at(p))) {
      value = value * 16 + static_cast<unsigned>(hex_value(at(p)));
      ++p;
      ++length;
    }
    if (at(p) == '.' && !eof()) {
      if (length == 0) return std::nullopt;
      // The digits just read as hexadecimal were the first decimal number of an embedded IPv4
      // address, so they are read again. That address takes two pieces, hence at most six may come
      // before it.
      p -= static_cast<std::size_t>(length);
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (!eof()) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (eof() || !is_digit(at(p))) return std::nullopt;
        while (!eof() && is_digit(at(p))) {
          const int number = at(p) - '0';
          // -1 means no digit has been read yet, which tells an absent number from a 0. A further
          // digit after 0 would be a leading zero, such as "01", and is refused.
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        // Two decimal numbers share one piece: 192 and 168 give 192 * 256 + 168 = 0xC0A8. The
        // index therefore moves on after the second and fourth number only.
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (!eof() && at(p) == ':') {
      ++p;
      // A single colon at the end is refused here, while "1::" gets through because its second
      // colon still follows.
      if (eof()) return std::nullopt;
    } else if (!eof()) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress) {
    // Moves the pieces after "::" to the back by swapping them with the zeros there, last one
    // first. For "1::2" the 2 sits at index 2 with compress 2 and piece_index 3, so one swap with
    // index 7 gives 1:0:0:0:0:0:0:2.
    int swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const IpAddress& ip) {
  std::array<std::uint16_t, 8> pieces{};
  for (int i = 0; i < 8; ++i)
    pieces[i] = static_cast<std::uint16_t>(ip.bytes[2 * i] << 8 | ip.bytes[2 * i + 1]);
  int best_start = -1;
  // Starting at 1 means a lone zero piece is written out as 0. The strict comparison below keeps
  // the first of two equally long runs.
  int best_len = 1;
  for (int i = 0; i < 8;) {
    if (pieces[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && pieces[j] == 0) ++j;
    if (j - i > best_len) {
      best_start = i;
      best_len = j - i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && pieces[i] == 0) continue;
    ignore0 = false;
    if (i == best_start) {
      // After an earlier piece its own colon is already written, so one more completes the "::";
      // at the very start both are needed.
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    char digits[4];
    int n = 0;
    unsigned v = pieces[i];
    // Digits come out lowest first and are written in reverse. The do loop runs once even for 0,
    // which gives "0" and not an empty piece.
    do {
      digits[n++] = kHex[v & 0xF];
      v >>= 4;
    } while (v != 0);
    while (n > 0) out += digits[--n];
    if (i != 7) out += ':';
  }
  return out;
}

// ---- domains ----

struct IdnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

const UIDNA* uts46() {
  // Opened once on first use and shared from then on, so callers must not close it. If opening
  // fails, the null stays, and every later domain is refused as invalid.
  static const std::unique_ptr<UIDNA, IdnaCloser> idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* opened =
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                            UIDNA_NONTRANSITIONAL_TO_UNICODE,
                        &status);
    return std::unique_ptr<UIDNA, IdnaCloser>(U_SUCCESS(status) ? opened : nullptr);
  }();
  return idna.get();
}

// domain to ASCII with CheckHyphens and VerifyDnsLength off.
std::optional<std::string> domain_to_ascii(const std::string& domain) {
  const UIDNA* idna = uts46();
  if (idna == nullptr || domain.size() > 0x7FFFFFFF / 4) return std::nullopt;
  std::string out(domain.size() * 4 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                               static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      // On overflow ICU reports the length it needs, so the second attempt has a buffer of that
      // size. A second overflow ends in failure rather than another round.
      out.assign(static_cast<std::size_t>(length) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status)) return std::nullopt;
    // ICU reports faults in the name through info.errors and not through the status, so both must
    // be looked at. Masking the length and hyphen errors is what switches those checks off.
    constexpr uint32_t kIgnored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                  UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                  UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
    if ((info.errors & ~kIgnored) != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    // A name can map to nothing, for example one made only of soft hyphens, and that is no host.
    if (out.empty()) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

struct HostResult {
  std::optional<UrlHost> host;
  UrlError error = UrlError::None;
};

HostResult host_failure(UrlError error) { return HostResult{std::nullopt, error}; }

HostResult parse_host(std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']') return host_failure(UrlError::InvalidIpv6);
    // A lone "[" has failed the check above, so the input has at least two characters and the
    // subtraction cannot wrap.
    auto pieces = parse_ipv6(input.substr(1, input.size() - 2));
    if (!pieces) return host_failure(UrlError::InvalidIpv6);
    UrlHost host;
    host.kind = UrlHost::Kind::Ipv6;
    host.ip = IpAddress::v6(*pieces);
    return HostResult{host, {}};
  }
  // Hosts of other schemes are neither decoded nor mapped. They are kept as opaque text with
  // control and non-ASCII bytes encoded, and may be empty.
  if (!special) {
    for (char c : input) {
      if (is_forbidden_host_byte(static_cast<unsigned char>(c)))
        return host_failure(UrlError::InvalidDomain);
    }
    UrlHost host;
    host.kind = input.empty() ? UrlHost::Kind::Empty : UrlHost::Kind::Opaque;
    percent_encode(host.text, input, EncodeSet::C0Control);
    return HostResult{host, {}};
  }
  const std::string domain = utf8_with_replacement(percent_decode(input));
  std::optional<std::string> ascii = domain_to_ascii(domain);
  if (!ascii) return host_failure(UrlError::InvalidIdna);
  for (char c : *ascii) {
    if (is_forbidden_domain_byte(static_cast<unsigned char>(c)))
      return host_failure(UrlError::InvalidDomain);
  }
  if (ends_in_a_number(*ascii)) {
    std::optional<std::uint32_t> v4 = parse_ipv4(*ascii);
    if (!v4) return host_failure(UrlError::InvalidIpv4);
    UrlHost host;
    host.kind = UrlHost::Kind::Ipv4;
    host.ip = IpAddress::v4(*v4);
    return HostResult{host, {}};
  }
  UrlHost host;
  host.kind = UrlHost::Kind::Domain;
  host.text = std::move(*ascii);
  return HostResult{host, {}};
}

// With `normalized` only "C:" counts; without it "C|" does too, which the path state later
// rewrites to "C:".
bool is_windows_drive_letter(std::string_view s, bool normalized) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || (!normalized && s[1] == '|'));
}

bool is_single_dot(std::string_view s) {
  // Three characters is the longest spelling, "%2e", so longer segments are turned away without
  // making a lowered copy. is_double_dot does the same with six.
  return s.size() <= 3 && (s == "." || ascii_lowered(s) == "%2e");
}

bool is_double_dot(std::string_view s) {
  if (s.size() > 6) return false;
  const std::string f = ascii_lowered(s);
  return f == ".." || f == ".%2e" || f == "%2e." || f == "%2e%2e";
}

// Leading and trailing C0 controls and spaces removed, then every tab and newline.
std::string preprocess(std::string_view input) {
  std::size_t begin = 0;
  std::size_t end = input.size();
  while (begin < end && static_cast<unsigned char>(input[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
  std::string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    const char c = input[i];
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return utf8_with_replacement(out);
}

enum class State {
  SchemeStart,
  Scheme,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  PathOrAuthority,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

// A state machine over the cleaned input that fills url_ as it goes. run() moves url_ out at the
// end, so a Parser serves for one call only.
class Parser {
 public:
  explicit Parser(std::string input) : in_(std::move(input)) {}

  UrlParseResult run() {
    State state = State::SchemeStart;
    std::string buffer;
    bool at_sign_seen = false;
    bool inside_brackets = false;
    bool password_token_seen = false;
    const long size = static_cast<long>(in_.size());
    // The loop also visits the position just past the end, so that states can finish their buffers
    // there. A state that hands its character on does --p, and the loop's ++p brings the same
    // character, or the same end, to the next state. `p` is a reference to pointer_, so
    // remaining_starts_with sees these moves.
    for (long& p = pointer_;; ++p) {
      const bool eof = p >= size;
      const char c = eof ? '\0' : in_[static_cast<std::size_t>(p)];
      const bool special = url_.is_special();
      const bool slashy = c == '/' || (special && c == '\\');
      switch (state) {
        case State::SchemeStart:
          if (!eof && is_alpha(c)) {
            buffer += ascii_lower(c);
            state = State::Scheme;
          } else {
            return fail(UrlError::NoBase);
          }
          break;
        case State::Scheme:
          if (!eof && (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.')) {
            buffer += ascii_lower(c);
          } else if (!eof && c == ':') {
            url_.scheme = std::move(buffer);
            buffer.clear();
            if (url_.scheme == "file") {
              state = State::File;
            } else if (url_.is_special()) {
              state = State::SpecialAuthoritySlashes;
            } else if (remaining_starts_with('/')) {
              state = State::PathOrAuthority;
              ++p;
            } else {
              url_.opaque_path = true;
              state = State::OpaquePath;
            }
          } else {
            return fail(UrlError::NoBase);
          }
          break;
        case State::SpecialAuthoritySlashes:
          state = State::SpecialAuthorityIgnoreSlashes;
          if (c == '/' && remaining_starts_with('/')) {
            ++p;
          } else {
            --p;
          }
          break;
        case State::SpecialAuthorityIgnoreSlashes:
          if (eof || (c != '/' && c != '\\')) {
            state = State::Authority;
            --p;
          }
          break;
        case State::PathOrAuthority:
          if (c == '/' && !eof) {
            state = State::Authority;
          } else {
            state = State::Path;
            --p;
          }
          break;
        case State::Authority:
          if (!eof && c == '@') {
            // A further '@' shows that the earlier one belonged to the credentials, so it is put
            // back in encoded form: "a@b@h" gives the user name "a%40b" and the host h.
            if (at_sign_seen) buffer.insert(0, "%40");
            at_sign_seen = true;
            for (char b : buffer) {
              // Only the first colon separates name from password; later ones are encoded.
              // "u:p:q@h" gives the name "u" and the password "p%3Aq". The flag outlives the
              // buffer, so it still holds after another '@'.
              if (b == ':' && !password_token_seen) {
                password_token_seen = true;
                continue;
              }
              percent_encode_byte(password_token_seen ? url_.password : url_.username,
                                  static_cast<unsigned char>(b), EncodeSet::Userinfo);
            }
            buffer.clear();
          } else if (eof || slashy || c == '?' || c == '#') {
            if (at_sign_seen && buffer.empty()) return fail(UrlError::EmptyHost);
            p -= static_cast<long>(buffer.size()) + 1;
            buffer.clear();
            state = State::Host;
          } else {
            buffer += c;
          }
          break;
        case State::Host:
          // Inside brackets a colon belongs to an IPv6 address and does not start the port.
          if (!eof && c == ':' && !inside_brackets) {
            if (buffer.empty()) return fail(UrlError::EmptyHost);
            HostResult host = parse_host(buffer, special);
            if (!host.host) return fail(host.error);
            url_.host = std::move(host.host);
            buffer.clear();
            state = State::Port;
          } else if (eof || slashy || c == '?' || c == '#') {
            --p;
            if (special && buffer.empty()) return fail(UrlError::EmptyHost);
            HostResult host = parse_host(buffer, special);
            if (!host.host) return fail(host.error);
            url_.host = std::move(host.host);
            buffer.clear();
            state = State::PathStart;
          } else {
            if (c == '[') inside_brackets = true;
            if (c == ']') inside_brackets = false;
            buffer += c;
          }
          break;
        case State::Port:
          if (!eof && is_digit(c)) {
            buffer += c;
          } else if (eof || slashy || c == '?' || c == '#') {
            if (!buffer.empty()) {
              unsigned long port = 0;
              for (char d : buffer) {
                port = port * 10 + static_cast<unsigned long>(d - '0');
                // Checking after each digit stops a long number before it can overflow; leading
                // zeros do no harm.
                if (port > 65535) return fail(UrlError::InvalidPort);
              }
              const SpecialScheme* scheme = special_scheme(url_.scheme);
              if (scheme != nullptr && scheme->port && *scheme->port == port) {
                url_.port.reset();
              } else {
                url_.port = static_cast<std::uint16_t>(port);
              }
              buffer.clear();
            }
            state = State::PathStart;
            --p;
          } else {
            return fail(UrlError::InvalidPort);
          }
          break;
        case State::File:
          // Setting a host even where none is written makes serialize put out the "//", so
          // "file:/x" comes back with it.
          url_.host = UrlHost{};
          if (!eof && (c == '/' || c == '\\')) {
            state = State::FileSlash;
          } else {
            state = State::Path;
            --p;
          }
          break;
        case State::FileSlash:
          if (!eof && (c == '/' || c == '\\')) {
            state = State::FileHost;
          } else {
            state = State::Path;
            --p;
          }
          break;
        case State::FileHost:
          if (eof || c == '/' || c == '\\' || c == '?' || c == '#') {
            --p;
            if (is_windows_drive_letter(buffer, false)) {
              state = State::Path;  // the buffer is kept for the path
            } else if (buffer.empty()) {
              url_.host = UrlHost{};
              state = State::PathStart;
            } else {
              HostResult host = parse_host(buffer, true);
              if (!host.host) return fail(host.error);
              // For files, "localhost" means the same as no host and is stored that way.
              if (host.host->kind == UrlHost::Kind::Domain && host.host->text == "localhost") {
                host.host = UrlHost{};
              }
              url_.host = std::move(host.host);
              buffer.clear();
              state = State::PathStart;
            }
          } else {
            buffer += c;
          }
          break;
        case State::PathStart:
          if (special) {
            state = State::Path;
            if (eof || (c != '/' && c != '\\')) --p;
          } else if (!eof && c == '?') {
            url_.query = std::string();
            state = State::Query;
          } else if (!eof && c == '#') {
            url_.fragment = std::string();
            state = State::Fragment;
          } else if (!eof) {
            state = State::Path;
            if (c != '/') --p;
          }
          break;
        case State::Path:
          if (eof || slashy || c == '?' || c == '#') {
            // The buffer is already encoded, but '.' and '%' pass through that unchanged, so both
            // spellings of the dots still match. A dot segment at the very end leaves an empty
            // segment behind to keep the trailing slash: "/a/b/.." becomes "/a/".
            if (is_double_dot(buffer)) {
              shorten_path();
              if (!slashy) url_.path.emplace_back();
            } else if (is_single_dot(buffer) && !slashy) {
              url_.path.emplace_back();
            } else if (!is_single_dot(buffer)) {
              if (url_.scheme == "file" && url_.path.empty() &&
                  is_windows_drive_letter(buffer, false)) {
                buffer[1] = ':';
              }
              url_.path.push_back(buffer);
            }
            buffer.clear();
            if (!eof && c == '?') {
              url_.query = std::string();
              state = State::Query;
            } else if (!eof && c == '#') {
              url_.fragment = std::string();
              state = State::Fragment;
            }
          } else {
            percent_encode_byte(buffer, static_cast<unsigned char>(c), EncodeSet::Path);
          }
          break;
        case State::OpaquePath:
          if (!eof && c == '?') {
            url_.query = std::string();
            state = State::Query;
          } else if (!eof && c == '#') {
            url_.fragment = std::string();
            state = State::Fragment;
          } else if (!eof && c == ' ') {
            const char next = p + 1 < size ? in_[static_cast<std::size_t>(p + 1)] : '\0';
            // A space just before the query or fragment is encoded because it would be trimmed as
            // trailing space if that part were removed and the URL parsed again.
            url_.opaque += (next == '?' || next == '#') ? "%20" : " ";
          } else if (!eof) {
            percent_encode_byte(url_.opaque, static_cast<unsigned char>(c), EncodeSet::C0Control);
          }
          break;
        case State::Query:
          if (eof || c == '#') {
            // The query is collected raw and encoded in one go at its end; with special schemes
            // the apostrophe is encoded as well.
            percent_encode(*url_.query, buffer,
                           special ? EncodeSet::SpecialQuery : EncodeSet::Query);
            buffer.clear();
            if (!eof) {
              url_.fragment = std::string();
              state = State::Fragment;
            }
          } else {
            buffer += c;
          }
          break;
        case State::Fragment:
          if (!eof)
            percent_encode_byte(*url_.fragment, static_cast<unsigned char>(c), EncodeSet::Fragment);
          break;
      }
      // Asks p again instead of using `eof`: a state that stepped back at the end of input still
      // needs its successor to run once.
      if (p >= size) break;
    }
    return UrlParseResult{std::move(url_), UrlError::None, {}};
  }

 private:
  UrlParseResult fail(UrlError kind) {
    return UrlParseResult{std::nullopt, kind, std::string(url_error_text(kind))};
  }

  bool remaining_starts_with(char c) const {
    const auto next = static_cast<std::size_t>(pointer_ + 1);
    return next < in_.size() && in_[next] == c;
  }

  void shorten_path() {
    if (url_.scheme == "file" && url_.path.size() == 1 &&
        is_windows_drive_letter(url_.path[0], true)) {
      return;
    }
    if (!url_.path.empty()) url_.path.pop_back();
  }

  std::string in_;
  long pointer_ = 0;
  Url url_;
};

}  // namespace

std::string UrlHost::serialize() const {
  switch (kind) {
    case Kind::Domain:
    case Kind::Opaque: return text;
    case Kind::Ipv4: return to_string(ip);
    // The brackets are not part of the stored address and are put back here.
    case Kind::Ipv6: return "[" + serialize_ipv6(ip) + "]";
    case Kind::Empty: return {};
  }
  return {};
}

bool Url::is_special() const { return special_scheme(scheme) != nullptr; }

std::uint16_t Url::port_or_known_default() const {
  if (port) return *port;
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "ftp") return 21;
  // Covers https and wss, but also every scheme without a known default, "file" included.
  return 443;
}

std::string Url::serialize() const {
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    // A password without a name still needs the '@', giving ":p@h".
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += '@';
    }
    out += host->serialize();
    if (port) out += ":" + std::to_string(*port);
  }
  if (opaque_path) {
    out += opaque;
  } else {
    // Without a host, an empty first segment would print as "//" and be read back as an authority.
    // The "/." prevents that: the path of "foo:/.//x" is "" and "x", and it serializes to the same
    // text again.
    if (!host && path.size() > 1 && path[0].empty()) out += "/.";
    for (const std::string& segment : path) out += "/" + segment;
  }
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

UrlParseResult parse_url(std::string_view input) { return Parser(preprocess(input)).run(); }

std::string_view url_error_text(UrlError kind) {
  switch (kind) {
    case UrlError::None: return {};
    case UrlError::EmptyHost: return "empty host";
    case UrlError::InvalidDomain: return "invalid domain character";
    case UrlError::InvalidIdna: return "invalid international domain name";
    case UrlError::InvalidIpv4: return "invalid IPv4 address";
    case UrlError::InvalidIpv6: return "invalid IPv6 address";
    case UrlError::InvalidPort: return "invalid port number";
    case UrlError::NoBase: return "relative URL without a base";
  }
  return {};
}

// Applies the host rules of an http URL to a bare host, so "127.1" gives an IPv4 address. The kind
// of failure is lost, and the input is not stripped of spaces or tabs as parse_url does.
std::optional<UrlHost> parse_special_host(std::string_view input) {
  return parse_host(input, true).host;
}

}  // namespace quorvel::outbound
