/*
 * Checks that the download notice is worded in Chinese or English to suit the page's language,
 * with the file name and folder inserted unchanged.
 */
#include "shell/download_notice.h"

#include <gtest/gtest.h>

namespace quorvel::shell {
namespace {

struct LanguageCase {
  const char* lang;
  const char* summary;
  const char* body;
  const char* button;
};

// Each language runs as a test of its own, so one wrong wording does not hide the others.
class DownloadNoticeLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(DownloadNoticeLanguage, FollowsThePageLanguage) {
  const LanguageCase& c = GetParam();
  DownloadNoticeTexts texts = download_notice_texts(c.lang, "卡片 1.png", "/home/w/下载");
  EXPECT_EQ(texts.summary, c.summary);
  EXPECT_EQ(texts.body, c.body);
  EXPECT_EQ(texts.open_folder, c.button);
}

// "zh-CN" and plain "zh" share one wording. A language without texts of its own, here "fr", gets
// English, whereas an empty one gets Chinese.
INSTANTIATE_TEST_SUITE_P(
    Languages, DownloadNoticeLanguage,
    ::testing::Values(
        LanguageCase{"zh-CN", "下载完成", "“卡片 1.png”已保存到 /home/w/下载", "打开文件夹"},
        LanguageCase{"zh", "下载完成", "“卡片 1.png”已保存到 /home/w/下载", "打开文件夹"},
        // No language read (a page still loading): the interface's first language.
        LanguageCase{"", "下载完成", "“卡片 1.png”已保存到 /home/w/下载", "打开文件夹"},
        LanguageCase{"en", "Download complete", "“卡片 1.png” was saved to /home/w/下载",
                     "Open folder"},
        LanguageCase{"fr", "Download complete", "“卡片 1.png” was saved to /home/w/下载",
                     "Open folder"}));

}  // namespace
}  // namespace quorvel::shell
