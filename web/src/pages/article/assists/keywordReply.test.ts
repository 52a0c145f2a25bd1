import { describe, expect, it } from 'vitest';
import {
  markdownToPlainText,
  matchKeywordInText,
  parseKeywordReply,
  pickKeywords,
} from './keywordReply';

describe('parseKeywordReply', () => {
  const forty = '长'.repeat(40);
  const cases: [string, string, string[]][] = [
    ['a JSON array', '["深度学习","神经网络"]', ['深度学习', '神经网络']],
    [
      'a fenced array after a think block',
      '<think>["想法"]</think>\n```json\n["深度学习"]\n```',
      ['深度学习'],
    ],
    [
      'the first listed key holding an array',
      '{"data":["数据项"],"keywords":["关键项"]}',
      ['关键项'],
    ],
    [
      'a listed key holding a text is cut',
      '{"关键词":"甲乙，丙丁;戊己\\n庚辛"}',
      ['甲乙', '丙丁', '戊己', '庚辛'],
    ],
    [
      'a listed key of another type is passed over',
      '{"keywords":5,"result":["结果项"]}',
      ['结果项'],
    ],
    // Whole-text JSON ends the search, even when it gives nothing.
    ['a JSON number', '42', []],
    ['an object with other keys', '{"words":["深度学习"]}', []],
    ['a JSON text', '"深度学习"', []],
    ['JSON null', 'null', []],
    [
      'the first bracketed stretch in prose',
      '结果如下：["深度学习", "神经网络"] 以上。',
      ['深度学习', '神经网络'],
    ],
    [
      'a bracket that is no JSON falls to quotes',
      '关键词是 [深度学习] 和 “神经网络”',
      ['神经网络'],
    ],
    [
      'an empty bracket falls to quotes',
      "结果 [] 以及 'ab cd' 和 ‘梯度下降’",
      ['ab cd', '梯度下降'],
    ],
    [
      'quoted stretches of the wrong length are passed over',
      `"a" 与 "bcd" 与 "${forty}x"`,
      ['bcd'],
    ],
    ['a quote spanning a line break is no stretch', '"深度\n学习"', ['深度', '学习']],
    ['a label and a full-width comma', '关键词：深度学习，神经网络', ['深度学习', '神经网络']],
    [
      'list markers',
      '1. 深度学习\n2) 神经网络\n3、反向传播\n- 梯度\n• 张量\n* 损失函数',
      ['深度学习', '神经网络', '反向传播', '梯度', '张量', '损失函数'],
    ],
    ['bold marks around a phrase', '**深度学习**\n- **神经网络**', ['深度学习', '神经网络']],
    ['trailing quotes and full stops', '深度学习”。，结果: 神经网络', ['深度学习', '神经网络']],
    ['lengths 1, 2, 40 and 41', `["一","二三","${forty}","${forty}四"]`, ['二三', forty]],
    ['duplicates keep the first', '["学习","深度","学习"]', ['学习', '深度']],
    [
      'elements that are no text',
      '[1234, null, {"a":1}, ["嵌套"], true, "ok词"]',
      ['1234', 'true', 'ok词'],
    ],
    ['an empty reply', '  ', []],
  ];
  it.each(cases)('%s', (_name, reply, expected) => {
    expect(parseKeywordReply(reply)).toEqual(expected);
  });
});

describe('markdownToPlainText', () => {
  const cases: [string, string, string][] = [
    [
      'block markers at line starts',
      '# 标题\n## 小节\n> 引用\n- 项一\n+ 项二\n1. 项三\n2) 项四',
      '标题 小节 引用 项一 项二 项三 项四',
    ],
    ['up to three blanks before a marker', '   # 标题\n    # 代码', '标题 # 代码'],
    ['a marker needs a blank after it', '#标签 -减号', '#标签 -减号'],
    ['emphasis marks', '**粗体** _斜体_ ~~删除~~ `代码`', '粗体 斜体 删除 代码'],
    ['images and links', '看 ![图注](a.png) 与 [链接文字](https://x.y)', '看 图注 与 链接文字'],
    ['fenced code becomes one blank', '前文\n```js\nconst x = 1;\n```\n后文', '前文 后文'],
    ['white space runs and CRLF', '  甲\r\n\r\n乙\t丙  ', '甲 乙 丙'],
  ];
  it.each(cases)('%s', (_name, markdown, expected) => {
    expect(markdownToPlainText(markdown)).toBe(expected);
  });
});

describe('matchKeywordInText', () => {
  const cases: [string, string, string, string | null][] = [
    ['an exact occurrence', '我们研究深度学习的原理', '深度学习', '深度学习'],
    [
      'case, comma and blank folded; the article writes it',
      'We study Deep, Learning today',
      'deep learning',
      'Deep, Learning',
    ],
    [
      'Chinese separators folded',
      '人工智能、机器学习与应用',
      '人工智能机器学习',
      '人工智能、机器学习',
    ],
    ['emoji before the match', '😀😀 Deep Learning!', 'deeplearning', 'Deep Learning'],
    ['emoji inside the match', 'x A😀B C y', 'a😀bc', 'A😀B C'],
    ['a label and brackets removed first', '谈谈深度学习。', '关键词：《深度学习》', '深度学习'],
    ['trailing punctuation removed first', '谈谈深度学习。', '深度学习？！', '深度学习'],
    ['absent from the article', '我们研究深度学习', '强化学习', null],
    ['one character after trimming', '我们研究深度学习', '“深”', null],
    ['one character after folding', 'a b c', '，a', null],
  ];
  it.each(cases)('%s', (_name, plain, candidate, expected) => {
    expect(matchKeywordInText(plain, candidate)).toBe(expected);
  });
});

describe('pickKeywords', () => {
  it("emphasises the article's own spelling of a phrase the model changed", () => {
    const plain = markdownToPlainText('# Notes\n\nWe like **Deep, Learning** a lot.');
    expect(pickKeywords('["deep learning"]', plain)).toEqual(['Deep, Learning']);
  });

  it('drops phrases that are missing or only in code, keeps three in reply order, each once', () => {
    const plain = markdownToPlainText('甲乙 丙丁 戊己 庚辛\n```\n代码词\n```');
    expect(pickKeywords('["代码词","庚辛","缺席","甲乙","甲 乙","丙丁","戊己"]', plain)).toEqual([
      '庚辛',
      '甲乙',
      '丙丁',
    ]);
  });
});
