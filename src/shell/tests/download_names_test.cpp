/*
 * Checks how a suggested name becomes a file name for the download folder. `download_base_name`
 * strips folders and unwanted characters, `numbered_name` puts a counter before the last
 * extension, and `free_download_name` raises that counter until a callback reports a name as free.
 * Cleaning an already cleaned name must change nothing.
 */
#include "shell/download_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quorvel::shell {
namespace {

TEST(DownloadNames, BaseName) {
  struct Case {
    const char* suggested;
    std::string expected;
  };
  // Literals are split after some escapes because a hex escape takes in every hex digit that
  // follows, such as the d of "d.png". "../../.bashrc" first loses its folders and then the
  // leading dot, giving "bashrc"; when nothing is left, the name is "download". The bytes C0 AF
  // are an overlong form of the slash: they are dropped as invalid, since reading them as a
  // separator would leave just "long.png".
  const Case cases[] = {
      {"01-Title-1080x1440.png", "01-Title-1080x1440.png"},
      {"01-（示例）番茄-1080x1440.png", "01-（示例）番茄-1080x1440.png"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"C:\\Users\\me\\evil.png", "evil.png"},
      {"a\nb\tc\x7f"
       "d.png",
       "abcd.png"},
      {"a\xc2\x85"
       "b.png",
       "ab.png"},  // C1 control
      {"a\xe2\x80\xa8"
       "b.png",
       "ab.png"},  // line separator
      // Every bidirectional formatting character: the override that shows "gnp.exe" reversed,
      // the other embeddings and overrides, the isolates and the three marks.
      {"invoice\xe2\x80\xaegnp.exe", "invoicegnp.exe"},
      {"a\xe2\x80\xaa"
       "b\xe2\x80\xab"
       "c\xe2\x80\xac"
       "d\xe2\x80\xad"
       "e.png",
       "abcde.png"},
      {"a\xe2\x81\xa6"
       "b\xe2\x81\xa7"
       "c\xe2\x81\xa8"
       "d\xe2\x81\xa9"
       "e.png",
       "abcde.png"},
      {"a\xe2\x80\x8e"
       "b\xe2\x80\x8f"
       "c\xd8\x9c"
       "d.png",
       "abcd.png"},
      // Their neighbours stay: zero-width joiner, narrow no-break space, word joiner, Arabic.
      {"a\xe2\x80\x8d"
       "b\xe2\x80\xaf"
       "c\xe2\x81\xa0"
       "d\xd8\x9b.png",
       "a\xe2\x80\x8d"
       "b\xe2\x80\xaf"
       "c\xe2\x81\xa0"
       "d\xd8\x9b.png"},
      {"\xe2\x80\xae\xe2\x81\xa6", "download"},
      {"bad\xff\xfe"
       "bytes.png",
       "badbytes.png"},
      {"over\xc0\xaf"
       "long.png",
       "overlong.png"},
      {" . x.png . ", "x.png"},
      {"", "download"},
      {"...", "download"},
      {"dir/", "download"},
      {"\x01\x02", "download"},
      {".hidden", "hidden"},
  };
  for (const Case& c : cases) EXPECT_EQ(download_base_name(c.suggested), c.expected) << c.suggested;
}

TEST(DownloadNames, LongNamesKeepTheirExtensionAndWholeCharacters) {
  std::string title;
  // 120 characters make 360 bytes, and 377 with the prefix and the ending.
  for (int i = 0; i < 120; ++i) title += "番";  // 3 bytes each
  std::string name = download_base_name("01-" + title + "-1080x1440.png");
  EXPECT_LE(name.size(), kMaxDownloadName);
  // The cut takes the end of the stem, so "-1080x1440" is lost while the extension and a whole
  // last character remain.
  EXPECT_TRUE(name.ends_with("番.png"));
  EXPECT_TRUE(name.starts_with("01-番"));
  EXPECT_EQ(download_base_name(name), name);  // still valid UTF-8, nothing cut again

  // The counter " (12)" needs 5 more bytes, so a name already at the limit has to give up more of
  // its stem.
  std::string numbered = numbered_name(name, 12);
  EXPECT_LE(numbered.size(), kMaxDownloadName);
  EXPECT_TRUE(numbered.ends_with(" (12).png"));
  EXPECT_EQ(download_base_name(numbered), numbered);
}

TEST(DownloadNames, NumberedVariants) {
  EXPECT_EQ(numbered_name("a.png", 2), "a (2).png");
  // Only the last extension counts; a name without one gets the counter at its end.
  EXPECT_EQ(numbered_name("archive.tar.gz", 3), "archive.tar (3).gz");
  EXPECT_EQ(numbered_name("README", 2), "README (2)");

  std::set<std::string> files = {"01-A-1080x1440.png", "01-A-1080x1440 (2).png"};
  auto taken = [&](const std::string& name) { return files.count(name) > 0; };
  // The plain name and (2) are in the set, so the search stops at (3).
  EXPECT_EQ(free_download_name("01-A-1080x1440.png", taken), "01-A-1080x1440 (3).png");
  EXPECT_EQ(free_download_name("02-B-1080x1440.png", taken), "02-B-1080x1440.png");
  // With every name taken the search must still end, and an empty string reports that.
  EXPECT_EQ(free_download_name("x.png", [](const std::string&) { return true; }), "");
}

}  // namespace
}  // namespace quorvel::shell
