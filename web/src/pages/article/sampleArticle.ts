/** The article a first opening (or a reset) shows. */
export const SAMPLE_ARTICLE = [
  '# （示例）用三步写好一篇公众号文章',
  '> 好的排版让读者更愿意读完你的文字。',
  '## 为什么排版很重要',
  '读者在手机上阅读时注意力非常有限。**清晰的层次**能帮助他们快速抓住重点。**统一的样式**则让文章显得更专业。',
  '## 三个步骤',
  '1. 用 Markdown 写下正文\n2. 挑选一个喜欢的主题\n3. 复制到公众号编辑器',
  '```js\nconst theme = "ruvo-green";\nconsole.log(theme);\n```',
  '> 写作是思考的延伸，排版是阅读的邀请。',
  '## 总结',
  '专注内容，把排版交给工具。',
].join('\n\n');
