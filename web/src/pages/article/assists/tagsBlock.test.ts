import { describe, expect, it } from 'vitest';
import {
  articleContent,
  cleanTags,
  parseTagReply,
  splitTagInput,
  TAGS_END,
  TAGS_START,
  writeTagsBlock,
} from './tagsBlock';

const block = (line: string) => `\n\n${TAGS_START}\n${line}\n${TAGS_END}\n`;

describe('writeTagsBlock', () => {
  const cases: [string, string, string[], string][] = [
    [
      'appended after the text without its trailing white space',
      '正文\n\n\n  ',
      ['人工智能', '效率工具'],
      `正文${block('\\#人工智能\u3000\\#效率工具')}`,
    ],
    [
      'an existing block at the end is replaced',
      `正文${block('\\#旧标签')}\n \n`,
      ['新标签'],
      `正文${block('\\#新标签')}`,
    ],
    [
      'no tags remove the block and trailing white space',
      `正文\n${block('\\#旧标签')}`,
      [],
      '正文',
    ],
    ['no tags and no block trim the text end', '正文\n\n', [], '正文'],
    [
      'a block followed by text is kept, and a new one appended',
      `正文${block('\\#旧标签')}后记`,
      ['新标签'],
      `正文${block('\\#旧标签')}后记${block('\\#新标签')}`,
    ],
    [
      'a start marker quoted earlier stays with its text',
      `说明 ${TAGS_START} 的用法\n\n正文${block('\\#旧标签')}`,
      ['新标签'],
      `说明 ${TAGS_START} 的用法\n\n正文${block('\\#新标签')}`,
    ],
  ];
  it.each(cases)('%s', (_name, markdown, tags, expected) => {
    expect(writeTagsBlock(markdown, tags)).toBe(expected);
  });

  it('round-trips: writing the same tags again changes nothing', () => {
    const once = writeTagsBlock('# 标题\n\n正文', ['甲乙', '丙丁']);
    expect(writeTagsBlock(once, ['甲乙', '丙丁'])).toBe(once);
    expect(writeTagsBlock(once, [])).toBe('# 标题\n\n正文');
  });
});

describe('articleContent', () => {
  it('sends the article without the tags block at its end, trimmed', () => {
    expect(articleContent(`\n# 标题\n\n正文${block('\\#标签')}`)).toBe('# 标题\n\n正文');
    expect(articleContent(`正文${block('\\#标签')}后记\n`)).toBe(`正文${block('\\#标签')}后记`);
  });
});

describe('cleanTags', () => {
  const cases: [string, string[], string[]][] = [
    [
      'leading "#" marks and blanks go',
      ['#人工智能', '## 效率工具', ' 内容 ', ' #前有空格', '\t## 制表符 '],
      ['人工智能', '效率工具', '内容', '前有空格', '制表符'],
    ],
    [
      'one character and 21 characters are dropped',
      ['a', '二字', 'x'.repeat(20), 'y'.repeat(21)],
      ['二字', 'x'.repeat(20)],
    ],
    ['a repeated tag is kept once', ['标签', '#标签', '标签'], ['标签']],
    [
      'a sixth distinct tag is dropped',
      ['一一', '二二', '三三', '四四', '五五', '六六'],
      ['一一', '二二', '三三', '四四', '五五'],
    ],
  ];
  it.each(cases)('%s', (_name, items, expected) => {
    expect(cleanTags(items)).toEqual(expected);
  });
});

describe('parseTagReply', () => {
  const cases: [string, string, string[]][] = [
    ['a JSON array with "#" prefixes', '["#人工智能","# 效率工具","#"]', ['人工智能', '效率工具']],
    ['hash lines', '#AI\n#Productivity\n#Writing', ['AI', 'Productivity', 'Writing']],
    [
      'longer than 20 or a sixth',
      `["${'长'.repeat(21)}","一一","二二","三三","四四","五五","六六"]`,
      ['一一', '二二', '三三', '四四', '五五'],
    ],
    ['nothing usable', '{"tags":["人工智能"]}', []],
  ];
  it.each(cases)('%s', (_name, reply, expected) => {
    expect(parseTagReply(reply)).toEqual(expected);
  });
});

describe('splitTagInput', () => {
  it('cuts at 、，,；; and line feeds', () => {
    expect(cleanTags(splitTagInput('人工智能、、效率工具，内容,写作；排版;多余\n换行'))).toEqual([
      '人工智能',
      '效率工具',
      '内容',
      '写作',
      '排版',
    ]);
    expect(cleanTags(splitTagInput(''))).toEqual([]);
  });

  // What the update button does: the input's pieces cleaned, written at the end, and the input
  // then showing the tags joined by 、.
  const update = (markdown: string, input: string) => {
    const tags = cleanTags(splitTagInput(input));
    return { tags, markdown: writeTagsBlock(markdown, tags), input: tags.join('、') };
  };
  const cases: [string, string[]][] = [
    ['AI, #productivity', ['AI', 'productivity']],
    ['#AI ,  ## 效率工具 ', ['AI', '效率工具']],
    ['人工智能、 #人工智能；\n #写作', ['人工智能', '写作']],
    [' \t#标签\t', ['标签']],
  ];
  it.each(cases)(
    'a tag typed after blanks loses its "#": %j; a second update changes nothing',
    (input, expected) => {
      const first = update('正文', input);
      expect(first.tags).toEqual(expected);
      expect(first.markdown).toBe(
        `正文${block(expected.map((tag) => `\\#${tag}`).join('\u3000'))}`,
      );
      const second = update(first.markdown, first.input);
      expect(second.tags).toEqual(expected);
      expect(second.markdown).toBe(first.markdown);
    },
  );
});
