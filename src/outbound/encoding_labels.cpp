// The WHATWG Encoding Standard's labels, each with its encoding and how it is decoded here:
// most through an ICU converter, single-byte ones through a table read from ICU once per call
// and mended where ICU's mapping differs from the standard's index.
#include "outbound/encoding_labels.h"

#include <algorithm>

#include "outbound/ascii.h"

namespace quorvel::outbound {

namespace {

using K = EncodingKind;

// ICU has no ISO-8859-16; its upper half from Latin-1's.
constexpr ByteFix kIso885916Fixes[] = {
    {0xA1, 0x0104}, {0xA2, 0x0105}, {0xA3, 0x0141}, {0xA4, 0x20AC}, {0xA5, 0x201E}, {0xA6, 0x0160},
    {0xA8, 0x0161}, {0xAA, 0x0218}, {0xAC, 0x0179}, {0xAE, 0x017A}, {0xAF, 0x017B}, {0xB2, 0x010C},
    {0xB3, 0x0142}, {0xB4, 0x017D}, {0xB5, 0x201D}, {0xB8, 0x017E}, {0xB9, 0x010D}, {0xBA, 0x0219},
    {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}, {0xBF, 0x017C}, {0xC3, 0x0102}, {0xC5, 0x0106},
    {0xD0, 0x0110}, {0xD1, 0x0143}, {0xD5, 0x0150}, {0xD7, 0x015A}, {0xD8, 0x0170}, {0xDD, 0x0118},
    {0xDE, 0x021A}, {0xE3, 0x0103}, {0xE5, 0x0107}, {0xF0, 0x0111}, {0xF1, 0x0144}, {0xF5, 0x0151},
    {0xF7, 0x015B}, {0xF8, 0x0171}, {0xFD, 0x0119}, {0xFE, 0x021B}};
// The standard's KOI8-U is KOI8-RU at these two bytes.
constexpr ByteFix kKoi8UFixes[] = {{0xAE, 0x045E}, {0xBE, 0x040E}};
// ICU maps these to private-use code points; the standard has none.
constexpr ByteFix kWindows874Fixes[] = {{0xDB, 0xFFFD}, {0xDC, 0xFFFD}, {0xDD, 0xFFFD},
                                        {0xDE, 0xFFFD}, {0xFC, 0xFFFD}, {0xFD, 0xFFFD},
                                        {0xFE, 0xFFFD}, {0xFF, 0xFFFD}};
constexpr ByteFix kWindows1253Fixes[] = {{0xAA, 0xFFFD}};
constexpr ByteFix kWindows1255Fixes[] = {{0xCA, 0x05BA}};
// A lone 0x80 is the euro sign.
constexpr ByteFix kGbkFixes[] = {{0x80, 0x20AC}};
constexpr ByteFix kGb18030Fixes[] = {{0x80, 0x20AC}};
// 0x80 stands for itself.
constexpr ByteFix kShiftJisFixes[] = {{0x80, 0x0080}};

constexpr Encoding kEncodings[] = {
    {"UTF-8", K::Utf8, nullptr, {}},
    {"IBM866", K::SingleByte, "ibm-866", {}},
    {"ISO-8859-2", K::SingleByte, "ISO-8859-2", {}},
    {"ISO-8859-3", K::SingleByte, "ISO-8859-3", {}},
    {"ISO-8859-4", K::SingleByte, "ISO-8859-4", {}},
    {"ISO-8859-5", K::SingleByte, "ISO-8859-5", {}},
    {"ISO-8859-6", K::SingleByte, "ISO-8859-6", {}},
    {"ISO-8859-7", K::SingleByte, "ISO-8859-7", {}},
    {"ISO-8859-8", K::SingleByte, "ISO-8859-8", {}},
    {"ISO-8859-8-I", K::SingleByte, "ISO-8859-8", {}},
    {"ISO-8859-10", K::SingleByte, "ISO-8859-10", {}},
    {"ISO-8859-13", K::SingleByte, "ISO-8859-13", {}},
    {"ISO-8859-14", K::SingleByte, "ISO-8859-14", {}},
    {"ISO-8859-15", K::SingleByte, "ISO-8859-15", {}},
    {"ISO-8859-16", K::SingleByte, "ISO-8859-1", kIso885916Fixes},
    {"KOI8-R", K::SingleByte, "KOI8-R", {}},
    {"KOI8-U", K::SingleByte, "KOI8-U", kKoi8UFixes},
    {"macintosh", K::SingleByte, "macintosh", {}},
    {"windows-874", K::SingleByte, "windows-874", kWindows874Fixes},
    {"windows-1250", K::SingleByte, "windows-1250", {}},
    {"windows-1251", K::SingleByte, "windows-1251", {}},
    {"windows-1252", K::SingleByte, "windows-1252", {}},
    {"windows-1253", K::SingleByte, "windows-1253", kWindows1253Fixes},
    {"windows-1254", K::SingleByte, "windows-1254", {}},
    {"windows-1255", K::SingleByte, "windows-1255", kWindows1255Fixes},
    {"windows-1256", K::SingleByte, "windows-1256", {}},
    {"windows-1257", K::SingleByte, "windows-1257", {}},
    {"windows-1258", K::SingleByte, "windows-1258", {}},
    {"x-mac-cyrillic", K::SingleByte, "x-mac-cyrillic", {}},
    {"GBK", K::MultiByte, "GB18030", kGbkFixes},
    {"gb18030", K::MultiByte, "GB18030", kGb18030Fixes},
    {"Big5", K::MultiByte, "Big5-HKSCS", {}},
    {"EUC-JP", K::MultiByte, "EUC-JP", {}},
    {"ISO-2022-JP", K::MultiByte, "ISO-2022-JP", {}},
    {"Shift_JIS", K::MultiByte, "windows-31j", kShiftJisFixes},
    {"EUC-KR", K::MultiByte, "windows-949", {}},
    {"replacement", K::Replacement, nullptr, {}},
    {"UTF-16BE", K::MultiByte, "UTF-16BE", {}},
    {"UTF-16LE", K::MultiByte, "UTF-16LE", {}},
    {"x-user-defined", K::UserDefined, nullptr, {}},
};

struct Label {
  std::string_view label;
  std::size_t encoding;  // index into kEncodings
};

// Sorted by label, so that a look-up is a binary search.
constexpr Label kLabels[] = {
    {"866", 1},                   // IBM866
    {"ansi_x3.4-1968", 21},       // windows-1252
    {"arabic", 6},                // ISO-8859-6
    {"ascii", 21},                // windows-1252
    {"asmo-708", 6},              // ISO-8859-6
    {"big5", 31},                 // Big5
    {"big5-hkscs", 31},           // Big5
    {"chinese", 29},              // GBK
    {"cn-big5", 31},              // Big5
    {"cp1250", 19},               // windows-1250
    {"cp1251", 20},               // windows-1251
    {"cp1252", 21},               // windows-1252
    {"cp1253", 22},               // windows-1253
    {"cp1254", 23},               // windows-1254
    {"cp1255", 24},               // windows-1255
    {"cp1256", 25},               // windows-1256
    {"cp1257", 26},               // windows-1257
    {"cp1258", 27},               // windows-1258
    {"cp819", 21},                // windows-1252
    {"cp866", 1},                 // IBM866
    {"csbig5", 31},               // Big5
    {"cseuckr", 35},              // EUC-KR
    {"cseucpkdfmtjapanese", 32},  // EUC-JP
    {"csgb2312", 29},             // GBK
    {"csibm866", 1},              // IBM866
    {"csiso2022jp", 33},          // ISO-2022-JP
    {"csiso2022kr", 36},          // replacement
    {"csiso58gb231280", 29},      // GBK
    {"csiso88596e", 6},           // ISO-8859-6
    {"csiso88596i", 6},           // ISO-8859-6
    {"csiso88598e", 8},           // ISO-8859-8
    {"csiso88598i", 9},           // ISO-8859-8-I
    {"csisolatin1", 21},          // windows-1252
    {"csisolatin2", 2},           // ISO-8859-2
    {"csisolatin3", 3},           // ISO-8859-3
    {"csisolatin4", 4},           // ISO-8859-4
    {"csisolatin5", 23},          // windows-1254
    {"csisolatin6", 10},          // ISO-8859-10
    {"csisolatin9", 13},          // ISO-8859-15
    {"csisolatinarabic", 6},      // ISO-8859-6
    {"csisolatincyrillic", 5},    // ISO-8859-5
    {"csisolatingreek", 7},       // ISO-8859-7
    {"csisolatinhebrew", 8},      // ISO-8859-8
    {"cskoi8r", 15},              // KOI8-R
    {"csksc56011987", 35},        // EUC-KR
    {"csmacintosh", 17},          // macintosh
    {"csshiftjis", 34},           // Shift_JIS
    {"csunicode", 38},            // UTF-16LE
    {"cyrillic", 5},              // ISO-8859-5
    {"dos-874", 18},              // windows-874
    {"ecma-114", 6},              // ISO-8859-6
    {"ecma-118", 7},              // ISO-8859-7
    {"elot_928", 7},              // ISO-8859-7
    {"euc-jp", 32},               // EUC-JP
    {"euc-kr", 35},               // EUC-KR
    {"gb18030", 30},              // gb18030
    {"gb2312", 29},               // GBK
    {"gb_2312", 29},              // GBK
    {"gb_2312-80", 29},           // GBK
    {"gbk", 29},                  // GBK
    {"greek", 7},                 // ISO-8859-7
    {"greek8", 7},                // ISO-8859-7
    {"hebrew", 8},                // ISO-8859-8
    {"hz-gb-2312", 36},           // replacement
    {"ibm819", 21},               // windows-1252
    {"ibm866", 1},                // IBM866
    {"iso-10646-ucs-2", 38},      // UTF-16LE
    {"iso-2022-cn", 36},          // replacement
    {"iso-2022-cn-ext", 36},      // replacement
    {"iso-2022-jp", 33},          // ISO-2022-JP
    {"iso-2022-kr", 36},          // replacement
    {"iso-8859-1", 21},           // windows-1252
    {"iso-8859-10", 10},          // ISO-8859-10
    {"iso-8859-11", 18},          // windows-874
    {"iso-8859-13", 11},          // ISO-8859-13
    {"iso-8859-14", 12},          // ISO-8859-14
    {"iso-8859-15", 13},          // ISO-8859-15
    {"iso-8859-16", 14},          // ISO-8859-16
    {"iso-8859-2", 2},            // ISO-8859-2
    {"iso-8859-3", 3},            // ISO-8859-3
    {"iso-8859-4", 4},            // ISO-8859-4
    {"iso-8859-5", 5},            // ISO-8859-5
    {"iso-8859-6", 6},            // ISO-8859-6
    {"iso-8859-6-e", 6},          // ISO-8859-6
    {"iso-8859-6-i", 6},          // ISO-8859-6
    {"iso-8859-7", 7},            // ISO-8859-7
    {"iso-8859-8", 8},            // ISO-8859-8
    {"iso-8859-8-e", 8},          // ISO-8859-8
    {"iso-8859-8-i", 9},          // ISO-8859-8-I
    {"iso-8859-9", 23},           // windows-1254
    {"iso-ir-100", 21},           // windows-1252
    {"iso-ir-101", 2},            // ISO-8859-2
    {"iso-ir-109", 3},            // ISO-8859-3
    {"iso-ir-110", 4},            // ISO-8859-4
    {"iso-ir-126", 7},            // ISO-8859-7
    {"iso-ir-127", 6},            // ISO-8859-6
    {"iso-ir-138", 8},            // ISO-8859-8
    {"iso-ir-144", 5},            // ISO-8859-5
    {"iso-ir-148", 23},           // windows-1254
    {"iso-ir-149", 35},           // EUC-KR
    {"iso-ir-157", 10},           // ISO-8859-10
    {"iso-ir-58", 29},            // GBK
    {"iso8859-1", 21},            // windows-1252
    {"iso8859-10", 10},           // ISO-8859-10
    {"iso8859-11", 18},           // windows-874
    {"iso8859-13", 11},           // ISO-8859-13
    {"iso8859-14", 12},           // ISO-8859-14
    {"iso8859-15", 13},           // ISO-8859-15
    {"iso8859-2", 2},             // ISO-8859-2
    {"iso8859-3", 3},             // ISO-8859-3
    {"iso8859-4", 4},             // ISO-8859-4
    {"iso8859-5", 5},             // ISO-8859-5
    {"iso8859-6", 6},             // ISO-8859-6
    {"iso8859-7", 7},             // ISO-8859-7
    {"iso8859-8", 8},             // ISO-8859-8
    {"iso8859-9", 23},            // windows-1254
    {"iso88591", 21},             // windows-1252
    {"iso885910", 10},            // ISO-8859-10
    {"iso885911", 18},            // windows-874
    {"iso885913", 11},            // ISO-8859-13
    {"iso885914", 12},            // ISO-8859-14
    {"iso885915", 13},            // ISO-8859-15
    {"iso88592", 2},              // ISO-8859-2
    {"iso88593", 3},              // ISO-8859-3
    {"iso88594", 4},              // ISO-8859-4
    {"iso88595", 5},              // ISO-8859-5
    {"iso88596", 6},              // ISO-8859-6
    {"iso88597", 7},              // ISO-8859-7
    {"iso88598", 8},              // ISO-8859-8
    {"iso88599", 23},             // windows-1254
    {"iso_8859-1", 21},           // windows-1252
    {"iso_8859-15", 13},          // ISO-8859-15
    {"iso_8859-1:1987", 21},      // windows-1252
    {"iso_8859-2", 2},            // ISO-8859-2
    {"iso_8859-2:1987", 2},       // ISO-8859-2
    {"iso_8859-3", 3},            // ISO-8859-3
    {"iso_8859-3:1988", 3},       // ISO-8859-3
    {"iso_8859-4", 4},            // ISO-8859-4
    {"iso_8859-4:1988", 4},       // ISO-8859-4
    {"iso_8859-5", 5},            // ISO-8859-5
    {"iso_8859-5:1988", 5},       // ISO-8859-5
    {"iso_8859-6", 6},            // ISO-8859-6
    {"iso_8859-6:1987", 6},       // ISO-8859-6
    {"iso_8859-7", 7},            // ISO-8859-7
    {"iso_8859-7:1987", 7},       // ISO-8859-7
    {"iso_8859-8", 8},            // ISO-8859-8
    {"iso_8859-8:1988", 8},       // ISO-8859-8
    {"iso_8859-9", 23},           // windows-1254
    {"iso_8859-9:1989", 23},      // windows-1254
    {"koi", 15},                  // KOI8-R
    {"koi8", 15},                 // KOI8-R
    {"koi8-r", 15},               // KOI8-R
    {"koi8-ru", 16},              // KOI8-U
    {"koi8-u", 16},               // KOI8-U
    {"koi8_r", 15},               // KOI8-R
    {"korean", 35},               // EUC-KR
    {"ks_c_5601-1987", 35},       // EUC-KR
    {"ks_c_5601-1989", 35},       // EUC-KR
    {"ksc5601", 35},              // EUC-KR
    {"ksc_5601", 35},             // EUC-KR
    {"l1", 21},                   // windows-1252
    {"l2", 2},                    // ISO-8859-2
    {"l3", 3},                    // ISO-8859-3
    {"l4", 4},                    // ISO-8859-4
    {"l5", 23},                   // windows-1254
    {"l6", 10},                   // ISO-8859-10
    {"l9", 13},                   // ISO-8859-15
    {"latin1", 21},               // windows-1252
    {"latin2", 2},                // ISO-8859-2
    {"latin3", 3},                // ISO-8859-3
    {"latin4", 4},                // ISO-8859-4
    {"latin5", 23},               // windows-1254
    {"latin6", 10},               // ISO-8859-10
    {"logical", 9},               // ISO-8859-8-I
    {"mac", 17},                  // macintosh
    {"macintosh", 17},            // macintosh
    {"ms932", 34},                // Shift_JIS
    {"ms_kanji", 34},             // Shift_JIS
    {"replacement", 36},          // replacement
    {"shift-jis", 34},            // Shift_JIS
    {"shift_jis", 34},            // Shift_JIS
    {"sjis", 34},                 // Shift_JIS
    {"sun_eu_greek", 7},          // ISO-8859-7
    {"tis-620", 18},              // windows-874
    {"ucs-2", 38},                // UTF-16LE
    {"unicode", 38},              // UTF-16LE
    {"unicode-1-1-utf-8", 0},     // UTF-8
    {"unicode11utf8", 0},         // UTF-8
    {"unicode20utf8", 0},         // UTF-8
    {"unicodefeff", 38},          // UTF-16LE
    {"unicodefffe", 37},          // UTF-16BE
    {"us-ascii", 21},             // windows-1252
    {"utf-16", 38},               // UTF-16LE
    {"utf-16be", 37},             // UTF-16BE
    {"utf-16le", 38},             // UTF-16LE
    {"utf-8", 0},                 // UTF-8
    {"utf8", 0},                  // UTF-8
    {"visual", 8},                // ISO-8859-8
    {"windows-1250", 19},         // windows-1250
    {"windows-1251", 20},         // windows-1251
    {"windows-1252", 21},         // windows-1252
    {"windows-1253", 22},         // windows-1253
    {"windows-1254", 23},         // windows-1254
    {"windows-1255", 24},         // windows-1255
    {"windows-1256", 25},         // windows-1256
    {"windows-1257", 26},         // windows-1257
    {"windows-1258", 27},         // windows-1258
    {"windows-31j", 34},          // Shift_JIS
    {"windows-874", 18},          // windows-874
    {"windows-949", 35},          // EUC-KR
    {"x-cp1250", 19},             // windows-1250
    {"x-cp1251", 20},             // windows-1251
    {"x-cp1252", 21},             // windows-1252
    {"x-cp1253", 22},             // windows-1253
    {"x-cp1254", 23},             // windows-1254
    {"x-cp1255", 24},             // windows-1255
    {"x-cp1256", 25},             // windows-1256
    {"x-cp1257", 26},             // windows-1257
    {"x-cp1258", 27},             // windows-1258
    {"x-euc-jp", 32},             // EUC-JP
    {"x-gbk", 29},                // GBK
    {"x-mac-cyrillic", 28},       // x-mac-cyrillic
    {"x-mac-roman", 17},          // macintosh
    {"x-mac-ukrainian", 28},      // x-mac-cyrillic
    {"x-sjis", 34},               // Shift_JIS
    {"x-unicode20utf8", 0},       // UTF-8
    {"x-user-defined", 39},       // x-user-defined
    {"x-x-big5", 31},             // Big5
};

static_assert(std::ranges::is_sorted(kLabels, {}, &Label::label));

constexpr bool ascii_whitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

}  // namespace

std::optional<Encoding> encoding_for_label(std::string_view label) {
  while (!label.empty() && ascii_whitespace(label.front())) label.remove_prefix(1);
  while (!label.empty() && ascii_whitespace(label.back())) label.remove_suffix(1);
  const std::string folded = ascii_lowered(label);
  const auto* found =
      std::ranges::lower_bound(kLabels, std::string_view(folded), {}, &Label::label);
  if (found == std::end(kLabels) || found->label != folded) return std::nullopt;
  return kEncodings[found->encoding];
}

}  // namespace quorvel::outbound
