import { describe, expect, it } from 'vitest';
import { parseTitleReply, replaceMainHeading, TitleReplyError } from './titleReply';

const reply = (titles: unknown) => JSON.stringify({ titles });

describe('parseTitleReply', () => {
  const cases: [string, string, string[]][] = [
    [
      'prose and a code fence around the JSON',
      `好的，以下是标题：\n\`\`\`json\n${reply([{ title: '深度学习入门指南', style: '稳健准确型', reason: '直接' }])}\n\`\`\`\n希望有用`,
      ['深度学习入门指南'],
    ],
    [
      'titles of 3, 4, 80 and 81 characters',
      reply(['三个字', '四个字啊', 'x'.repeat(80), 'y'.repeat(81)].map((title) => ({ title }))),
      ['四个字啊', 'x'.repeat(80)],
    ],
    [
      'a sixth candidate is dropped',
      reply(
        ['标题一号', '标题二号', '标题三号', '标题四号', '标题五号', '标题六号'].map((title) => ({
          title,
        })),
      ),
      ['标题一号', '标题二号', '标题三号', '标题四号', '标题五号'],
    ],
    [
      'leading "#" marks and blanks go',
      reply([{ title: '  ## 去掉井号的标题 ' }]),
      ['去掉井号的标题'],
    ],
    [
      'elements that are no object, or have no text title',
      reply([
        '字符串标题',
        null,
        [{ title: '嵌套的标题' }],
        { title: 42 },
        { title: '真正的标题' },
      ]),
      ['真正的标题'],
    ],
    ['no titles array', '{"title":"只有一个标题"}', []],
    ['titles that are no array', '{"titles":"标题一号"}', []],
    ['a JSON array without braces', '[1, 2]', []],
    ['a JSON number', '42', []],
  ];
  it.each(cases)('%s', (_name, text, titles) => {
    expect(parseTitleReply(text).map((c) => c.title)).toEqual(titles);
  });

  it('keeps style and reason as texts, trimmed, or empty', () => {
    expect(
      parseTitleReply(reply([{ title: '标题一号', style: ' 网感点击型 ', reason: 7 }])),
    ).toEqual([{ title: '标题一号', style: '网感点击型', reason: '' }]);
  });

  /** The JSON reader's own message for `text`. */
  const syntaxErrorOf = (text: string) => {
    try {
      JSON.parse(text);
    } catch (error) {
      return (error as SyntaxError).message;
    }
    throw new Error(`${text} is JSON`);
  };

  const failures: [string, string, string][] = [
    ['no JSON at all', '抱歉，我无法生成标题', '抱歉，我无法生成标题'],
    ['an empty reply', '<think>…</think>', ''],
    [
      'braces in the prose before the JSON',
      `注意 {这里} 然后 ${reply([{ title: '标题一号' }])}`,
      `{这里} 然后 ${reply([{ title: '标题一号' }])}`,
    ],
  ];
  it.each(failures)("fails on %s with the JSON reader's own text", (_name, text, read) => {
    expect(() => parseTitleReply(text)).toThrow(SyntaxError);
    expect(() => parseTitleReply(text)).toThrow(syntaxErrorOf(read));
  });

  it('fails on JSON null as a reply not in the expected form, with its first 80 characters', () => {
    expect(() => parseTitleReply('null')).toThrow(TitleReplyError);
    expect(() => parseTitleReply('null')).toThrow(/^模型的回复不是预期的格式：null$/);
    const long = `${'这'.repeat(79)}😀尾巴在这里`;
    expect(new TitleReplyError(long).message).toBe(
      `模型的回复不是预期的格式：${'这'.repeat(79)}😀`,
    );
  });
});

describe('replaceMainHeading', () => {
  const cases: [string, string, string][] = [
    [
      'no heading: the heading and one blank line go first',
      '\n\n  正文第一段\n',
      '# 新标题\n\n正文第一段\n',
    ],
    ['only level-2 headings', '## 小节\n正文', '# 新标题\n\n## 小节\n正文'],
    [
      '"#" directly followed by text is no heading',
      '#话题 标签\n正文',
      '# 新标题\n\n#话题 标签\n正文',
    ],
    ['a heading after blank lines at the start', '\n\n# 旧标题\n正文', '# 新标题\n正文'],
    ['a paragraph, a blank line and the heading', '导语\n\n# 旧标题\n正文', '导语\n# 新标题\n正文'],
    ['an indented heading, the first of two', '  # 旧标题\n\n# 第二个\n', '# 新标题\n\n# 第二个\n'],
    [
      'a heading inside fenced code is passed over',
      '```sh\n# 注释\n```\n\n# 旧标题\n正文',
      '```sh\n# 注释\n```\n# 新标题\n正文',
    ],
    ['a heading only inside fenced code', '```\n# 注释\n```', '# 新标题\n\n```\n# 注释\n```'],
    ['CRLF line ends stay', '# 旧标题\r\n\r\n正文\r\n', '# 新标题\r\n\r\n正文\r\n'],
  ];
  it.each(cases)('%s', (_name, markdown, expected) => {
    expect(replaceMainHeading(markdown, '  新标题 ')).toBe(expected);
  });
});
