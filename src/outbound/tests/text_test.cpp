// Reply text: the stream decoder against the whole decode, charsets, status messages, and the
// canonical JSON written for a relayed body.
#include <gtest/gtest.h>

#include <unicode/ucnv.h>

#include <optional>
#include <random>
#include <string>

#include "commands/json_value.h"
#include "outbound/encoding_labels.h"
#include "outbound/http_status.h"
#include "outbound/json_canonical.h"
#include "outbound/text_decode.h"
#include "outbound/utf8_decode.h"
#include "text/text.h"

namespace quorvel::outbound {
namespace {

// Checks how reply bytes become text and how JSON is written back out. The stream decoder is
// compared with the one-shot UTF-8 decode, here by feeding one decoder the pieces between the cuts
// and then finishing it. The charset tests go from a label or Content-Type through
// decode_body_text and compare code points, with ICU as an independent encoder for the round
// trips. The last tests pin the exact wording of status messages and the exact bytes of canonical
// JSON.
std::string decode_in_pieces(std::string_view bytes, const std::vector<std::size_t>& cuts) {
  Utf8StreamDecoder decoder;
  std::string out;
  std::size_t start = 0;
  // Cuts are byte offsets in ascending order, none past the end; a cut lower than the one before
  // would make the length wrap around. For the four bytes of "a中", the cut {2} gives "a\xE4" and
  // "\xB8\xAD". With no cuts, the whole string goes through the decode call after the loop.
  for (std::size_t cut : cuts) {
    decoder.decode(bytes.substr(start, cut - start), out);
    start = cut;
  }
  decoder.decode(bytes.substr(start), out);
  // Bytes held for an unfinished character come out here. Without this call a text ending in E4 B8
  // would lose its final replacement character and differ from the whole decode.
  decoder.finish(out);
  return out;
}

// `text` in the encoding of an ICU converter, unmappable characters as the converter's own
// substitute (empty when the converter is missing).
std::string icu_encode(const std::string& text, const char* converter) {
  UErrorCode status = U_ZERO_ERROR;
  // A first call with no buffer asks for the size: ICU reports a buffer overflow and returns the
  // number of bytes needed. Another status means that there is nothing to convert or that the
  // conversion cannot be done, so empty text also gives an empty result.
  const int32_t size = ucnv_convert(converter, "UTF-8", nullptr, 0, text.data(),
                                    static_cast<int32_t>(text.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  // ICU functions return at once when the status passed in is already a failure, so the overflow
  // from the first call has to be cleared.
  status = U_ZERO_ERROR;
  // The buffer has exactly `size` bytes and no room for a terminating zero. ICU reports that as a
  // warning, which U_SUCCESS accepts.
  ucnv_convert(converter, "UTF-8", out.data(), size, text.data(), static_cast<int32_t>(text.size()),
               &status);
  return U_SUCCESS(status) ? out : std::string();
}

TEST(Utf8Stream, ACharacterSplitOverPiecesArrivesWhole) {
  const std::string zhong = "\xE4\xB8\xAD";  // 中
  Utf8StreamDecoder decoder;
  std::string first;
  std::string second;
  // E4 B8 is a valid start of a three-byte character, so it is held back and not replaced; the "a"
  // before it comes out at once.
  decoder.decode("a\xE4\xB8", first);
  EXPECT_EQ(first, "a");
  EXPECT_EQ(decoder.held_bytes(), 2u);
  // The literal is split because a hex escape takes in the hex digits that follow it: "\xADb"
  // would be read as one escape.
  decoder.decode(
      "\xAD"
      "b",
      second);
  EXPECT_EQ(second, zhong + "b");
}

TEST(Utf8Stream, IllFormedSequencesBecomeOneReplacementEach) {
  const std::string fffd = "\xEF\xBF\xBD";
  // A sequence that starts well and then breaks off gives one replacement for its valid start, as
  // E4 B8 does. A byte that cannot start or continue a character gets its own: C0 is no lead byte,
  // ED may not be followed by A0 (a surrogate), and F4 may not be followed by 90 (past U+10FFFF),
  // so those cases give two, three and four. The byte that breaks a sequence is decoded afresh,
  // which keeps the "x".
  const std::pair<std::string, std::string> cases[] = {
      {"\xFF", fffd},
      {"\xC0\x80", fffd + fffd},
      {"\xED\xA0\x80", fffd + fffd + fffd},  // a surrogate
      {"\xE4\xB8", fffd},                    // cut at the end
      {"\xE4\xB8x", fffd + "x"},
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& [in, expected] : cases) EXPECT_EQ(utf8_with_replacement(in), expected);
}

// Any split of any byte string decodes to the same text as the whole.
TEST(Utf8Stream, EverySplitEqualsTheWholeDecode) {
  // The fixed seed repeats the same strings and cuts on each run, so the round number in a failure
  // is enough to find the case again.
  std::mt19937 random(20261216);
  // Whole characters of one to four bytes, mixed with stray and unfinished ones. Neighbours can
  // join into something new: "\xE4\xB8" followed by "\x80" is the valid character U+4E00.
  const std::string alphabet[] = {
      "a",        "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xC3\xA9", "\xFF",
      "\xE4\xB8", "\x80",         "\xED\xA0\x80",     "\xF4\x90", "\n"};
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    const int parts = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < parts; ++i) bytes += alphabet[random() % std::size(alphabet)];
    std::vector<std::size_t> cuts;
    // Offsets are visited upwards from 1 and stay below the size, so the cuts are in the order
    // decode_in_pieces needs and no piece is empty. About one offset in three becomes a cut, which
    // often leaves pieces of a single byte.
    for (std::size_t i = 1; i < bytes.size(); ++i) {
      if (random() % 3 == 0) cuts.push_back(i);
    }
    ASSERT_EQ(decode_in_pieces(bytes, cuts), utf8_with_replacement(bytes)) << round;
  }
}

TEST(BodyText, CharsetLabelBomAndFallback) {
  struct Case {
    std::string body;
    const char* content_type;
    std::string text;
  };
  // These cases fix the order of decision: a byte-order mark first, then a known label, then UTF-8
  // when the label is absent or unknown. FF FE 2D 4E is therefore read as UTF-16LE, giving U+4E2D,
  // although the header says GBK, and the mark is not part of the text. Bytes that the chosen
  // encoding cannot map become U+FFFD; they do not cause a second attempt with another encoding.
  const Case cases[] = {
      {"\xD6\xD0\xCE\xC4", "text/html; charset=GBK", "中文"},
      {"\xD6\xD0\xCE\xC4", "text/html; charset=\"gb2312\"", "中文"},
      {"\xA4\xA4\xA4\xE5", "text/plain;charset=big5", "中文"},
      {"caf\xE9", "text/plain; charset=ISO-8859-1", "café"},
      {"\x80", "text/plain; charset=windows-1252", "€"},
      {"\xE4\xB8\xAD", "text/plain", "中"},
      {"\xE4\xB8\xAD", "text/plain; charset=no-such-thing", "中"},
      {"\xEF\xBB\xBF\xE4\xB8\xAD", "text/plain; charset=GBK", "中"},
      {std::string("\xFF\xFE\x2D\x4E", 4), "text/plain; charset=GBK", "中"},
      {std::string("\xFE\xFF\x4E\x2D", 4), "", "中"},
      {std::string("\x2D\x4E", 2), "text/plain; charset=utf-16le", "中"},
      {"\xFF", "text/plain; charset=gbk", "\xEF\xBF\xBD"},
      {"a\xFF", "", "a\xEF\xBF\xBD"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decode_body_text(c.body, c.content_type), c.text) << c.content_type;
}

// Every label of the Encoding Standard, each row an encoding with bytes that tell it from its
// neighbours and the text the standard decodes them to.
TEST(BodyText, EveryStandardLabelDecodesAsItsEncoding) {
  struct Row {
    const char* encoding;
    std::string bytes;
    std::u32string text;
    std::vector<const char*> labels;
  };
  // Most single-byte rows share eight probe bytes, and some add one more. A4, for example, is
  // U+00A4 in windows-1252 but U+20AC in ISO-8859-15. ISO-8859-8 and ISO-8859-8-I decode alike, so
  // the name check alone separates them. The multi-byte rows include edge cases: 80 is the euro
  // sign in GBK and gb18030 but U+0080 in Shift_JIS, a lone surrogate in UTF-16BE gives U+FFFD,
  // and so does the odd last byte in UTF-16LE.
  const Row rows[] = {
      {"UTF-8",
       "\xE4\xB8\xAD\xFF",
       U"\u4E2D\uFFFD",
       {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"}},
      {"GBK",
       "\xD6\xD0\xCE\xC4\x80",
       U"\u4E2D\u6587\u20AC",
       {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk",
        "iso-ir-58", "x-gbk"}},
      {"gb18030", "\xD6\xD0\x81\x30\x81\x30\x80", U"\u4E2D\u0080\u20AC", {"gb18030"}},
      {"Big5",
       "\xA4\xA4\xA4\xE5",
       U"\u4E2D\u6587",
       {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
      {"EUC-JP",
       "\xC6\xFC\xCB\xDC\x8E\xB1",
       U"\u65E5\u672C\uFF71",
       {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}},
      {"ISO-2022-JP", "\x1B$BF|K\\\x1B(Ba", U"\u65E5\u672C\u0061", {"csiso2022jp", "iso-2022-jp"}},
      {"Shift_JIS",
       "\x93\xFA\x96\x7B\x80\xA0",
       U"\u65E5\u672C\u0080\uFFFD",
       {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j",
        "x-sjis"}},
      {"EUC-KR",
       "\xC7\xD1\xB1\xB9",
       U"\uD55C\uAD6D",
       {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987",
        "ks_c_5601-1989", "ksc5601", "ksc_5601", "windows-949"}},
      {"UTF-16BE", "\x4E\x2D\xD8\x00", U"\u4E2D\uFFFD", {"unicodefffe", "utf-16be"}},
      {"UTF-16LE",
       "\x2D\x4E\x41",
       U"\u4E2D\uFFFD",
       {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le"}},
      {"replacement",
       "abc",
       U"\uFFFD",
       {"csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext", "iso-2022-kr",
        "replacement"}},
      {"IBM866",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u0410\u0433\u0434\u255A\u2568\u2590\u0449\u00A0",
       {"866", "cp866", "csibm866", "ibm866"}},
      {"ISO-8859-2",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u0080\u0141\u00A4\u010C\u0110\u0162\u00E9\u02D9",
       {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2",
        "iso_8859-2:1987", "l2", "latin2"}},
      {"ISO-8859-3",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u0080\u00A3\u00A4\u00C8\uFFFD\u015C\u00E9\u02D9",
       {"csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso88593", "iso_8859-3",
        "iso_8859-3:1988", "l3", "latin3"}},
      {"ISO-8859-4",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u0080\u0156\u00A4\u010C\u0110\u016A\u00E9\u02D9",
       {"csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso88594", "iso_8859-4",
        "iso_8859-4:1988", "l4", "latin4"}},
      {"ISO-8859-5",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u0080\u0403\u0404\u0428\u0430\u043E\u0449\u045F",
       {"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595",
        "iso_8859-5", "iso_8859-5:1988"}},
      {"ISO-8859-6",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u0080\uFFFD\u00A4\u0628\u0630\uFFFD\u0649\uFFFD",
       {"arabic", "asmo-708", "csiso88596e", "csiso88596i", "csisolatinarabic", "ecma-114",
        "iso-8859-6", "iso-8859-6-e", "iso-8859-6-i", "iso-ir-127", "iso8859-6", "iso88596",
        "iso_8859-6", "iso_8859-6:1987"}},
      {"ISO-8859-7",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u0080\u00A3\u20AC\u0398\u03A0\u03AE\u03B9\uFFFD",
       {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126",
        "iso8859-7", "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"}},
      {"ISO-8859-8",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u0080\u00A3\u00A4\uFFFD\uFFFD\uFFFD\u05D9\uFFFD",
       {"csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138",
        "iso8859-8", "iso88598", "iso_8859-8", "iso_8859-8:1988", "visual"}},
      {"ISO-8859-8-I",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u0080\u00A3\u00A4\uFFFD\uFFFD\uFFFD\u05D9\uFFFD",
       {"csiso88598i", "iso-8859-8-i", "logical"}},
      {"ISO-8859-10",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u0080\u0122\u012A\u010C\u00D0\u00DE\u00E9\u0138",
       {"csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910", "l6", "latin6"}},
      {"ISO-8859-13",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u0080\u00A3\u00A4\u010C\u0160\u017D\u00E9\u2019",
       {"iso-8859-13", "iso8859-13", "iso885913"}},
      {"ISO-8859-14",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u0080\u00A3\u010A\u00C8\u0174\u0176\u00E9\u00FF",
       {"iso-8859-14", "iso8859-14", "iso885914"}},
      {"ISO-8859-15",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u0080\u00A3\u20AC\u00C8\u00D0\u00DE\u00E9\u00FF",
       {"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"}},
      {"ISO-8859-16",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF\xAA",
       U"\u0080\u0141\u20AC\u00C8\u0110\u021A\u00E9\u00FF\u0218",
       {"iso-8859-16"}},
      {"KOI8-R",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u2500\u0451\u2553\u0445\u043F\u0447\u0418\u042A",
       {"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"}},
      {"KOI8-U",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF\xAE",
       U"\u2500\u0451\u0454\u0445\u043F\u0447\u0418\u042A\u045E",
       {"koi8-ru", "koi8-u"}},
      {"macintosh",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u00C4\u00A3\u00A7\u00BB\u2013\uFB01\u00C8\u02C7",
       {"csmacintosh", "mac", "macintosh", "x-mac-roman"}},
      {"windows-874",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF\xDB",
       U"\u20AC\u0E03\u0E04\u0E28\u0E30\uFFFD\u0E49\uFFFD\uFFFD",
       {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}},
      {"windows-1250",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u20AC\u0141\u00A4\u010C\u0110\u0162\u00E9\u02D9",
       {"cp1250", "windows-1250", "x-cp1250"}},
      {"windows-1251",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u0402\u0408\u00A4\u0418\u0420\u042E\u0439\u044F",
       {"cp1251", "windows-1251", "x-cp1251"}},
      {"windows-1252",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u20AC\u00A3\u00A4\u00C8\u00D0\u00DE\u00E9\u00FF",
       {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1",
        "iso-ir-100", "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1",
        "us-ascii", "windows-1252", "x-cp1252"}},
      {"windows-1253",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF\xAA",
       U"\u20AC\u00A3\u00A4\u0398\u03A0\u03AE\u03B9\uFFFD\uFFFD",
       {"cp1253", "windows-1253", "x-cp1253"}},
      {"windows-1254",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u20AC\u00A3\u00A4\u00C8\u011E\u015E\u00E9\u00FF",
       {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9",
        "iso_8859-9:1989", "l5", "latin5", "windows-1254", "x-cp1254"}},
      {"windows-1255",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF\xCA",
       U"\u20AC\u00A3\u20AA\u05B8\u05C0\uFFFD\u05D9\uFFFD\u05BA",
       {"cp1255", "windows-1255", "x-cp1255"}},
      {"windows-1256",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u20AC\u00A3\u00A4\u0628\u0630\u0642\u00E9\u06D2",
       {"cp1256", "windows-1256", "x-cp1256"}},
      {"windows-1257",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u20AC\u00A3\u00A4\u010C\u0160\u017D\u00E9\u02D9",
       {"cp1257", "windows-1257", "x-cp1257"}},
      {"windows-1258",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u20AC\u00A3\u00A4\u00C8\u0110\u0303\u00E9\u00FF",
       {"cp1258", "windows-1258", "x-cp1258"}},
      {"x-mac-cyrillic",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\u0410\u00A3\u00A7\u00BB\u2013\u0451\u0439\u20AC",
       {"x-mac-cyrillic", "x-mac-ukrainian"}},
      {"x-user-defined",
       "\x80\xA3\xA4\xC8\xD0\xDE\xE9\xFF",
       U"\uF780\uF7A3\uF7A4\uF7C8\uF7D0\uF7DE\uF7E9\uF7FF",
       {"x-user-defined"}},
  };
  std::size_t labels = 0;
  for (const Row& row : rows) {
    for (const char* label : row.labels) {
      ++labels;
      const std::optional<Encoding> encoding = encoding_for_label(label);
      // An assertion that stops the test, because the next line dereferences the optional.
      ASSERT_TRUE(encoding) << label;
      EXPECT_EQ(encoding->name, row.encoding) << label;
      // The label also goes through the Content-Type parser, unquoted. Labels such as
      // "iso_8859-2:1987" need the colon to survive that step.
      const std::string type = std::string("text/plain; charset=") + label;
      EXPECT_EQ(text::decode(decode_body_text(row.bytes, type)), row.text) << label;
    }
  }
  // Guards the table itself: a label lost from a row would otherwise just go untested.
  EXPECT_EQ(labels, 228u);  // the standard's whole table
}

TEST(BodyText, LabelsMatchWithoutCaseAndSurroundingWhiteSpace) {
  // The result carries the encoding's own spelling, whatever the case of the label. Space, tab,
  // line feed, form feed and carriage return are trimmed at both ends. ISO-8859-6-I is a mere
  // label of ISO-8859-6, unlike ISO-8859-8-I, which is an encoding with its own name.
  const std::pair<const char*, const char*> cases[] = {
      {" \t\n\f\rCP1251\r\n", "windows-1251"},
      {"Shift_JIS", "Shift_JIS"},
      {"ISO-8859-6-I", "ISO-8859-6"},
      {"x-Mac-Ukrainian", "x-mac-cyrillic"},
  };
  for (const auto& [label, name] : cases) {
    const std::optional<Encoding> encoding = encoding_for_label(label);
    ASSERT_TRUE(encoding) << label;
    EXPECT_EQ(encoding->name, name) << label;
  }
  // Near misses: a vertical tab is not trimmed, text after an inner space is not ignored, and case
  // folding covers ASCII letters alone, so the dotless i (C4 B1) does not match "i".
  for (const char* unknown :
       {"", "utf-7", "cp1251x", "iso-8859-1 x", "windows-1252\v", "\xC4\xB1so-8859-2"}) {
    EXPECT_FALSE(encoding_for_label(unknown)) << unknown;
  }
  EXPECT_EQ(decode_body_text("\xCF\xF0\xE8", "text/plain; charset=\"CP1251\""), "При");
  // C7 and D1 are U+0627 and U+0631 in ISO-8859-6, written here as their UTF-8 bytes.
  EXPECT_EQ(decode_body_text("\xC7\xD1", "text/html;charset=iso-8859-6"), "\xD8\xA7\xD8\xB1");
}

// The replacement encoding keeps a body in a dangerous encoding from being read as another one.
TEST(BodyText, ReplacementEncodingGivesOneReplacementForAnyBody) {
  // An empty body stays empty; the single replacement needs at least one byte of input.
  EXPECT_EQ(decode_body_text("", "text/plain; charset=iso-2022-kr"), "");
  // Seven bytes give one replacement character, not one for each byte.
  EXPECT_EQ(decode_body_text("\x1B$)C\x0E\x21\x21", "text/plain; charset=iso-2022-kr"),
            "\xEF\xBF\xBD");
  // This body is printable ASCII throughout, so a decoder that fell back to UTF-8 would pass it on
  // unchanged.
  EXPECT_EQ(decode_body_text("~{<:Ky2;S{#,NpJ)l6HK!#~}", "text/plain; charset=HZ-GB-2312"),
            "\xEF\xBF\xBD");
  // A byte-order mark still decides over the label.
  EXPECT_EQ(decode_body_text("\xEF\xBB\xBF"
                             "ok",
                             "text/plain; charset=replacement"),
            "ok");
}

// Encoded by ICU and decoded back: every character of a single-byte and a multi-byte encoding's
// repertoire survives the trip.
TEST(BodyText, RoundTripThroughSingleAndMultiByteEncodings) {
  struct Trip {
    const char* label;
    const char* converter;
    std::vector<std::pair<char32_t, char32_t>> ranges;  // the repertoire, first and last
  };
  // The cp1251 ranges leave out U+040D, U+0450 and U+045D, which windows-1251 lacks; ICU would
  // write a substitute for them and the comparison would fail. The second trip encodes with
  // GB18030 and decodes under the label "gbk", which works because the standard gives both labels
  // the same decoder.
  const Trip trips[] = {
      {"cp1251",
       "windows-1251",
       {{0x0401, 0x040C}, {0x040E, 0x044F}, {0x0451, 0x045C}, {0x045E, 0x045F}}},
      {"gbk", "GB18030", {{0x4E00, 0x9FA5}, {0x3000, 0x3003}}},
  };
  for (const Trip& trip : trips) {
    std::u32string original;
    for (const auto& [first, last] : trip.ranges) {
      for (char32_t cp = first; cp <= last; ++cp) original += cp;
    }
    // Adds ASCII and two characters outside the ranges. In windows-1251 both are single bytes, A0
    // and B9. In GB18030, U+00A0 takes the four bytes 81 30 84 32, so the GBK decoder has to read
    // four-byte sequences as well as pairs.
    original += U"ASCII \u00A0\u2116";
    const std::string bytes = icu_encode(text::encode(original), trip.converter);
    // icu_encode returns an empty string on failure, so a missing converter is reported here and
    // not as a decoding mismatch.
    ASSERT_FALSE(bytes.empty()) << trip.label;
    const std::string type = std::string("text/plain; charset=") + trip.label;
    EXPECT_EQ(text::decode(decode_body_text(bytes, type)), original) << trip.label;
  }
}

TEST(StatusMessage, ReasonPhraseAndExcerptInCharacters) {
  EXPECT_EQ(status_message(301, "moved", 500), "HTTP 301 Moved Permanently: moved");
  // An empty body still leaves the colon and the space after the reason phrase.
  EXPECT_EQ(status_message(500, "", 300), "HTTP 500 Internal Server Error: ");
  // A code with no registered reason phrase gets a fixed placeholder.
  EXPECT_EQ(status_message(599, "x", 300), "HTTP 599 <unknown status code>: x");
  std::string long_text;
  for (int i = 0; i < 400; ++i) long_text += "中";
  const std::string message = status_message(429, long_text, 300);
  // The limit counts characters, not bytes: 300 of the 400 three-byte characters remain, 900 bytes
  // after a prefix of 28, and no mark is added where the text was cut.
  EXPECT_EQ(message.size(), std::string("HTTP 429 Too Many Requests: ").size() + 300 * 3);
}

TEST(CanonicalJson, SortedKeysLastDuplicateCompactNumbers) {
  // Keys are sorted by byte value at each level, so "Z" (5A) comes before "_" (5F) and "a" (61),
  // while arrays keep their order. The last value of a repeated key wins. Integers from the lowest
  // signed to the highest unsigned 64-bit value stay exact; a larger one becomes a floating-point
  // number, so 1 followed by 23 zeros is written 1e+23. A float keeps its mark as one, 1.0 and not
  // 1. Characters outside ASCII are written as UTF-8, not as escapes.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"model":"m","stream":true,"messages":[{"role":"user","content":"中"}]})",
       R"({"messages":[{"content":"中","role":"user"}],"model":"m","stream":true})"},
      {R"({ "b" : 1 , "a" : 2, "b": 3 })", R"({"a":2,"b":3})"},
      {R"({"Z":1,"a":2,"_":3})", R"({"Z":1,"_":3,"a":2})"},
      {"null", "null"},
      {"42", "42"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"18446744073709551615", "18446744073709551615"},
      {"1.0", "1.0"},
      {"0.1", "0.1"},
      {"1.5e300", "1.5e+300"},
      {"100000000000000000000000", "1e+23"},
      {R"(["a\u0000\"\\/\n"])", R"(["a\u0000\"\\/\n"])"},
  };
  for (const auto& [in, out] : cases) {
    commands::JsonParseResult parsed = commands::parse_json(in);
    // Stops on a parse failure before the value is dereferenced.
    ASSERT_TRUE(parsed.value) << in;
    EXPECT_EQ(canonical_json(*parsed.value), out) << in;
  }
}

}  // namespace
}  // namespace quorvel::outbound
