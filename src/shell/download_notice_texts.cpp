/*
 * Builds the wording of a finished download in Chinese or English, with the name and folder
 * inserted as plain text; escaping is left to the caller.
 */
#include "shell/download_notice.h"

namespace quorvel::shell {

DownloadNoticeTexts download_notice_texts(std::string_view document_lang, std::string_view name,
                                          std::string_view folder) {
  // Compares case-sensitively: "zh-TW" gives Chinese, "ZH" English.
  const bool chinese = document_lang.empty() || document_lang.substr(0, 2) == "zh";
  DownloadNoticeTexts texts;
  if (chinese) {
    texts.summary = "下载完成";
    texts.body = std::string("“").append(name).append("”已保存到 ").append(folder);
    texts.open_folder = "打开文件夹";
    texts.close = "关闭";
  } else {
    texts.summary = "Download complete";
    texts.body = std::string("“").append(name).append("” was saved to ").append(folder);
    texts.open_folder = "Open folder";
    texts.close = "Close";
  }
  return texts;
}

}  // namespace quorvel::shell
