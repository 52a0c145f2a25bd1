import { describe, expect, it } from 'vitest';
import {
  cardCountFromInput,
  cardSystemPrompt,
  normalizeCardCopy,
  parseCardReply,
  parseHighlights,
} from './cardCopyAi';

const SKELETON =
  '{"highlights":"","cards":[{"title":"","subtitle":"","sections":[{"heading":"","body":""}],"footer":""}]}';

describe('cardSystemPrompt', () => {
  it('writes the Chinese prompt line by line, density with two decimals', () => {
    const prompt = cardSystemPrompt({
      lang: 'zh',
      styleId: 'finance',
      density: 0.6,
      minCount: 3,
      instruction: '  短一点  ',
    });
    expect(prompt.split('\n')).toEqual([
      '你是专业社交媒体卡片编辑。根据素材的篇幅、主题数量和信息结构，自主决定最合适的卡片页数。',
      '文案风格：财经。具体要求：语言客观、克制、严谨；突出数据、因果、趋势和风险边界，区分事实与判断，不作无依据的投资承诺。',
      '目标信息密度：0.60。该风格仅约束文案的行文与表达，不要输出任何视觉、配色或排版建议。',
      '严格忠于素材，不添加素材中没有的事实。标题 6-18 字，副标题不超过 28 字。',
      '生成 3-10 张卡片。每张聚焦一个可独立表达的主题或角度，不要为增加页数重复或稀释内容；每张包含 2-6 个正文段落，每段 heading 2-8 字，body 24-60 字，确保观点、依据和结论表达完整。',
      '先将素材梳理为一段素材要点，按实际卡片数量充分展开但不超过 1000 字，用于清楚说明整组卡片的核心主题、关键背景、各张卡片分别解决的问题或表达的重点，以及它们之间的逻辑关系；按卡片顺序概括，但不要机械重复卡片标题。',
      `仅返回 JSON 对象，不要解释：${SKELETON}`,
      '用户补充要求：短一点',
    ]);
  });

  it('writes the English prompt; a blank instruction leaves out the last line; an unknown style is the first', () => {
    const prompt = cardSystemPrompt({
      lang: 'en',
      styleId: 'nope',
      density: 0.35,
      minCount: 1,
      instruction: ' \n ',
    });
    const lines = prompt.split('\n');
    expect(lines).toHaveLength(7);
    expect(lines[1]).toBe(
      'Writing style: Technology. Requirements: Use precise, rational, professional language. Emphasize mechanisms, functions, and trends; explain necessary terms plainly and maintain clear logical progression.',
    );
    expect(lines[2]).toBe(
      'Target information density: 0.35. This style applies only to writing and expression; do not output visual, color, or layout suggestions.',
    );
    expect(lines[4].startsWith('Generate 1-10 cards. Each card must focus')).toBe(true);
    expect(lines[6]).toBe(`Return only this JSON object with English content: ${SKELETON}`);
  });

  const zhStart = '你是专业社交媒体卡片编辑。';
  const enStart = 'You are a professional social media card editor.';
  it.each<[string, string, string]>([
    ['zh', 'zh', zhStart],
    ['en', 'en', enStart],
    ['an unknown value, hand-edited', 'fr', enStart],
    ['a regional Chinese value, hand-edited', 'zh-CN', enStart],
  ])('gives %s the prompt in its language', (_name, lang, start) => {
    const inputs = { styleId: 'tech', density: 0.6, minCount: 1, instruction: '' };
    expect(cardSystemPrompt({ lang, ...inputs }).startsWith(start)).toBe(true);
  });

  it('keeps the Chinese default instruction in the English prompt', () => {
    const prompt = cardSystemPrompt({
      lang: 'en',
      styleId: 'food',
      density: 1,
      minCount: 10,
      instruction: '忠于原文，语言简洁有力，避免夸张和虚构。',
    });
    expect(prompt.split('\n').at(-1)).toBe(
      'Additional user instructions: 忠于原文，语言简洁有力，避免夸张和虚构。',
    );
    expect(prompt).toContain('Target information density: 1.00.');
  });
});

const card = (title: string, n = 2) => ({
  title,
  subtitle: ' 副 ',
  sections: Array.from({ length: n }, (_v, i) => ({
    heading: ` 要点${i + 1} `,
    body: ` 正文${i + 1} `,
  })),
  footer: 7,
});
const reply = (cards: unknown[], highlights: unknown = '要点') =>
  JSON.stringify({ highlights, cards });

/** The JSON reader's own message for `text`. */
function syntaxErrorOf(text: string): string {
  try {
    JSON.parse(text);
  } catch (error) {
    return (error as SyntaxError).message;
  }
  throw new Error(`${text} is JSON`);
}

describe('parseCardReply', () => {
  const three = reply([card('一'), card('二'), card('三')]);

  it.each<[string, string, number, string[]]>([
    ['a bare object', three, 1, ['一', '二', '三']],
    ['a fenced reply', '```json\n' + three + '\n```', 3, ['一', '二', '三']],
    [
      'a reply after a think block',
      '<think>先想想 {"cards": []}</think>\n' + three,
      1,
      ['一', '二', '三'],
    ],
    ['prose around the object', '好的，结果如下：' + three + ' 希望有帮助', 1, ['一', '二', '三']],
    ['a note in brackets before the object', '[注] ' + three, 1, ['一', '二', '三']],
    ['the object inside an array', `[${three}]`, 1, ['一', '二', '三']],
    [
      'ten cards',
      reply(Array.from({ length: 10 }, (_v, i) => card(`卡${i}`))),
      1,
      Array.from({ length: 10 }, (_v, i) => `卡${i}`),
    ],
  ])('reads %s', (_name, text, min, titles) => {
    expect(parseCardReply(text, min).map((c) => c.title)).toEqual(titles);
  });

  it.each<[string, string, number, string]>([
    ['too few cards', reply([card('一'), card('二')]), 3, '模型返回了 2 张卡片，至少需要 3 张'],
    [
      'too many cards',
      reply(Array.from({ length: 11 }, (_v, i) => card(`卡${i}`))),
      1,
      '模型返回了 11 张卡片，最多允许 10 张',
    ],
    ['no cards list', JSON.stringify({ highlights: 'x', cards: 'none' }), 1, '模型未返回卡片数组'],
    [
      'a card without complete sections',
      reply([card('一'), { title: '二', sections: [{ heading: '', body: 'x' }] }]),
      1,
      '模型返回内容缺少标题或正文段落',
    ],
    [
      'a card whose title is no text',
      reply([{ title: 5, sections: [{ heading: 'a', body: 'b' }] }]),
      1,
      '模型返回内容缺少标题或正文段落',
    ],
    [
      'a card with sections null',
      reply([{ title: '一', sections: null }]),
      1,
      '模型返回内容缺少标题或正文段落',
    ],
  ])('fails on %s', (_name, text, min, message) => {
    expect(() => parseCardReply(text, min)).toThrow(message);
  });

  it.each<[string, string, string]>([
    ['broken JSON', '{"cards": [}', '{"cards": [}'],
    ['a cut-off object after prose', '好的：{"cards": [', '好的：{"cards": ['],
    ['no JSON at all', '抱歉，我写不出卡片', '抱歉，我写不出卡片'],
  ])("fails on %s with the JSON reader's own text", (_name, text, read) => {
    expect(() => parseCardReply(text, 1)).toThrow(syntaxErrorOf(read));
    expect(() => parseCardReply(text, 1)).toThrow(SyntaxError);
  });
});

describe('a departure kept: a reply that starts with "[" and whose "{"…"}" span does not parse is read by its "["…"]" span', () => {
  const bare = JSON.stringify([card('甲'), card('乙')]);

  it.each<[string, string, string[]]>([
    ['a bare array of cards', bare, ['甲', '乙']],
    ['a fenced bare array', '```\n' + bare + '\n```', ['甲', '乙']],
  ])('reads %s', (_name, text, titles) => {
    expect(parseCardReply(text, 1).map((c) => c.title)).toEqual(titles);
  });

  it('reads a bare array of one card by its "{"…"}" span, which parses: the card has no list', () => {
    expect(() => parseCardReply(JSON.stringify([card('甲')]), 1)).toThrow('模型未返回卡片数组');
  });

  it('finds no highlights in a bare array of cards', () => {
    expect(() => parseHighlights(bare)).toThrow('模型返回内容缺少素材要点');
  });

  it('reads a bare array after prose by the "{"…"}" span only', () => {
    const text = `结果：${bare}`;
    const objects = text.slice(text.indexOf('{'), text.lastIndexOf('}') + 1);
    expect(() => parseCardReply(text, 1)).toThrow(syntaxErrorOf(objects));
  });

  it('fails with the "{"…"}" span\'s syntax error when the "["…"]" span is no JSON either', () => {
    const text = '[注] {"cards": [}]';
    expect(() => parseCardReply(text, 1)).toThrow(syntaxErrorOf('{"cards": [}'));
  });
});

describe('normalizeCardCopy', () => {
  it('trims, drops incomplete and ill-typed sections and keeps the first six', () => {
    const sections = [
      { heading: '', body: '空标题' },
      { heading: 'h', body: 3 },
      ...Array.from({ length: 7 }, (_v, i) => ({ heading: ` H${i} `, body: ` B${i} ` })),
    ];
    const copy = normalizeCardCopy({ title: '  标题 ', subtitle: 4, sections, footer: ' 页脚 ' });
    expect(copy).toEqual({
      title: '标题',
      subtitle: '',
      sections: Array.from({ length: 6 }, (_v, i) => ({ heading: `H${i}`, body: `B${i}` })),
      footer: '页脚',
    });
  });
});

describe('parseHighlights', () => {
  it.each<[string, string, string]>([
    ['trimmed', reply([card('一')], '  要点一二  '), '要点一二'],
    ['from a fenced reply', '```json\n' + reply([card('一')], '要点') + '\n```', '要点'],
    ['after a note in brackets', '[注] ' + reply([card('一')], '要点'), '要点'],
    ['of the object inside an array', `[${reply([card('一')], '要点')}]`, '要点'],
  ])('reads highlights %s', (_name, text, highlights) => {
    expect(parseHighlights(text)).toBe(highlights);
  });

  it('cuts 1,200 characters to the first 1,000 code points, a character outside the BMP counting once', () => {
    expect(parseHighlights(reply([], '字'.repeat(1200)))).toBe('字'.repeat(1000));
    const astral = '𠀋'.repeat(1200);
    const cut = parseHighlights(reply([], astral));
    expect(Array.from(cut)).toHaveLength(1000);
    expect(cut).toBe('𠀋'.repeat(1000));
  });

  it.each<[string, string]>([
    ['missing', JSON.stringify({ cards: [card('一')] })],
    ['blank', reply([card('一')], '   ')],
    ['not a text', reply([card('一')], ['a'])],
  ])('fails when the highlights are %s', (_name, text) => {
    expect(() => parseHighlights(text)).toThrow('模型返回内容缺少素材要点');
  });
});

describe('cardCountFromInput', () => {
  it.each<[string, number]>([
    ['3', 3],
    ['15', 10],
    ['0', 1],
    ['-2', 1],
    ['', 1],
    ['abc', 1],
    ['10', 10],
  ])('%j gives %d', (text, count) => {
    expect(cardCountFromInput(text)).toBe(count);
  });
});
