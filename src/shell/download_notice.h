// The words of the notice that a download is finished, in the interface language.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::shell {

struct DownloadNoticeTexts {
  std::string summary;
  std::string body;
  std::string open_folder;  // the notice's button
  std::string close;        // the message window's other button
};

// `document_lang` is the page's document language ("zh-CN", "en"): one starting with "zh",
// or none read, gives Chinese, any other English.
DownloadNoticeTexts download_notice_texts(std::string_view document_lang, std::string_view name,
                                          std::string_view folder);

}  // namespace quorvel::shell
