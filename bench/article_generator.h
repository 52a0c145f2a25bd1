// Deterministic article of roughly the requested size that uses every block kind and span.
#pragma once

#include <cstddef>
#include <string>

namespace quorvel::bench {

// Appends whole sections until the text holds at least approx_bytes bytes of UTF-8, then the
// summary, so the result overshoots by part of a section and the summary. For 0 the loop never
// runs and only the opening blocks and the summary remain. The same size gives the same text.
inline std::string generate_article(std::size_t approx_bytes) {
  std::string md;
  // The spare 4096 bytes leave room for the last section and the summary without a reallocation.
  md.reserve(approx_bytes + 4096);
  md += "---\ntitle: \"基准测试文章 Benchmark\"\n---\n\n";
  md += "> 这是导读, 介绍全文的背景与目标.\n\n";
  md += "<!-- quorvel-tags:start -->\n#写作 #排版 **标签**\n<!-- quorvel-tags:end -->\n\n";
  std::size_t section = 0;
  while (md.size() < approx_bytes) {
    ++section;
    const std::string n = std::to_string(section);
    md += "## 第" + n + "节 实践指南与原理对比\n\n";
    md += "正文段落" + n +
          "：我们在写作中使用 **加粗重点**、`inline code`、==高亮文本==、++下划线++、"
          "~~标记内容~~ 和 <u>旧式下划线</u>, 以及转义 \\*星号\\*。关键词排版 排版 工具 工具, "
          "Mixed English text with \"quotes\" & <angle> brackets; 还有问号? 感叹号!\n";
    // Follows the first line after a single newline, so both lines belong to one paragraph.
    md += "第二行继续讨论排版工具的使用方法和注意事项，写作效率提升明显。\n\n";
    md += "### 小节 " + n + "\n\n";
    md += "> 引用 " + n + "：好的排版让读者更专注。\n\n";
    md += "```cpp\nint main() {\n  return " + n + "; // 注释\n}\n```\n\n";
    md += "![示意图 " + n + "](https://example.com/img" + n + ".png)\n\n";
    md += "![动图 " + n + "](https://example.com/anim" + n + ".GIF)\n\n";
    md += "- 第一项 要点\n- 第二项 要点\n* 第三项\n\n";
    md += "1. 步骤一\n2. 步骤二\n3. 步骤三\n\n";
    md += "| 名称 | 数值 | 说明 |\n|---|:---:|---|\n| 甲 | 1 | 第一 |\n| 乙 | 2 | 第二 |\n\n";
    md += "---\n\n";
  }
  md += "## 总结\n\n最后的总结段落，感谢阅读。\n";
  return md;
}

}  // namespace quorvel::bench
