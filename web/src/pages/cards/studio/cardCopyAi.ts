// AI card copy: the writing styles, the system prompt, and the parsers of the model's reply.
// The parsers' messages are Chinese in both interface languages.
import { isPlainObject } from '../../../store/persistence';
import { cleanModelReply } from '../../../services/replyCleaners';
import { parseJsonText } from '../../../services/jsonText';
import { readReplyJson } from '../../../services/replyForm';
import type { CardCopy, CardSection } from '../frame/cardTables';

export interface WritingStyle {
  id: string;
  name: string;
  nameEn: string;
  rule: string;
  ruleEn: string;
}

export const writingStyles: readonly WritingStyle[] = [
  {
    id: 'tech',
    name: '科技',
    nameEn: 'Technology',
    rule: '语言准确、理性、专业；突出原理、机制、功能和趋势，必要术语用通俗语言解释，保持清晰的逻辑递进。',
    ruleEn:
      'Use precise, rational, professional language. Emphasize mechanisms, functions, and trends; explain necessary terms plainly and maintain clear logical progression.',
  },
  {
    id: 'lifestyle',
    name: '生活',
    nameEn: 'Lifestyle',
    rule: '语言自然、温暖、有场景感；从真实生活体验切入，强调实用建议和情感共鸣，避免空泛说教。',
    ruleEn:
      'Use natural, warm, scene-driven language grounded in lived experience, practical advice, and emotional resonance without preaching.',
  },
  {
    id: 'finance',
    name: '财经',
    nameEn: 'Finance',
    rule: '语言客观、克制、严谨；突出数据、因果、趋势和风险边界，区分事实与判断，不作无依据的投资承诺。',
    ruleEn:
      'Use objective, restrained, rigorous language. Emphasize data, causality, trends, and risk boundaries; separate facts from judgments and avoid unsupported promises.',
  },
  {
    id: 'food',
    name: '美食',
    nameEn: 'Food',
    rule: '语言鲜活、有感官细节；突出风味、口感、食材和制作过程，让描述具体可感，同时保留实用信息。',
    ruleEn:
      'Use vivid sensory language emphasizing flavor, texture, ingredients, and preparation while retaining useful information.',
  },
  {
    id: 'travel',
    name: '旅行',
    nameEn: 'Travel',
    rule: '语言生动、有空间和现场感；突出地点特色、路线、体验与实用提示，兼顾感染力和可执行性。',
    ruleEn:
      'Use vivid, place-rich language emphasizing local character, routes, experiences, and practical tips.',
  },
  {
    id: 'quote',
    name: '金句',
    nameEn: 'Quotes',
    rule: '表达凝练、有节奏、有观点张力；围绕一个核心洞察提炼可独立传播的句子，避免陈词滥调和空洞鸡汤。',
    ruleEn:
      'Write concise, rhythmic, insight-led lines that stand alone, avoiding clichés and hollow inspiration.',
  },
  {
    id: 'list',
    name: '清单',
    nameEn: 'Checklist',
    rule: '表达直接、平行、可扫描；按要点或步骤组织信息，每项聚焦一个动作或结论，强调可执行性。',
    ruleEn:
      'Use direct, parallel, scannable wording organized as points or steps, with each item focused on one action or conclusion.',
  },
  {
    id: 'comparison',
    name: '对比',
    nameEn: 'Comparison',
    rule: '表达中立、对称、条理清楚；使用一致维度比较异同、优缺点和适用场景，最后给出有条件的结论。',
    ruleEn:
      'Use neutral, symmetrical, structured language comparing options across consistent criteria, trade-offs, and use cases before a conditional conclusion.',
  },
];

/** The row of an id; the first row when none matches. */
export function writingStyleOf(id: string): WritingStyle {
  return writingStyles.find((style) => style.id === id) ?? writingStyles[0];
}

export const MAX_CARDS = 10;
export const HIGHLIGHTS_LIMIT = 1000;
export const DEFAULT_INSTRUCTION = '忠于原文，语言简洁有力，避免夸张和虚构。';

/** The AI mode's settings when the studio opens. */
export function cardCopyAiDefaults() {
  return { writingStyle: 'tech', density: 0.6, minCount: 1, instruction: DEFAULT_INSTRUCTION };
}

const SKELETON =
  '{"highlights":"","cards":[{"title":"","subtitle":"","sections":[{"heading":"","body":""}],"footer":""}]}';

export interface CardPromptInputs {
  lang: string;
  styleId: string;
  density: number;
  minCount: number;
  instruction: string;
}

/** The system prompt, one line per rule: Chinese for "zh", English for any other language. */
export function cardSystemPrompt({
  lang,
  styleId,
  density,
  minCount,
  instruction,
}: CardPromptInputs): string {
  const style = writingStyleOf(styleId);
  const d = density.toFixed(2);
  const extra = instruction.trim();
  const lines =
    lang === 'zh'
      ? [
          '你是专业社交媒体卡片编辑。根据素材的篇幅、主题数量和信息结构，自主决定最合适的卡片页数。',
          `文案风格：${style.name}。具体要求：${style.rule}`,
          `目标信息密度：${d}。该风格仅约束文案的行文与表达，不要输出任何视觉、配色或排版建议。`,
          '严格忠于素材，不添加素材中没有的事实。标题 6-18 字，副标题不超过 28 字。',
          `生成 ${minCount}-10 张卡片。每张聚焦一个可独立表达的主题或角度，不要为增加页数重复或稀释内容；每张包含 2-6 个正文段落，每段 heading 2-8 字，body 24-60 字，确保观点、依据和结论表达完整。`,
          '先将素材梳理为一段素材要点，按实际卡片数量充分展开但不超过 1000 字，用于清楚说明整组卡片的核心主题、关键背景、各张卡片分别解决的问题或表达的重点，以及它们之间的逻辑关系；按卡片顺序概括，但不要机械重复卡片标题。',
          `仅返回 JSON 对象，不要解释：${SKELETON}`,
          ...(extra ? [`用户补充要求：${extra}`] : []),
        ]
      : [
          'You are a professional social media card editor. Decide the most suitable card count from the source length, number of themes, and information structure.',
          `Writing style: ${style.nameEn}. Requirements: ${style.ruleEn}`,
          `Target information density: ${d}. This style applies only to writing and expression; do not output visual, color, or layout suggestions.`,
          'Stay faithful to the source and invent no facts. Use concise but informative English titles and subtitles.',
          `Generate ${minCount}-10 cards. Each card must focus on one distinct theme or angle; do not repeat or dilute content merely to increase the count. Each card must contain 2-6 sections, with headings of 2-8 words and bodies of 24-60 words that fully express the point, support, and conclusion.`,
          "First organize the source into key points of no more than 1,000 characters, expanding as needed for the actual card count. Cover the full card set: the core theme, essential context, each card's focus, and the logical relationship between cards. Summarize in card order without mechanically repeating titles.",
          `Return only this JSON object with English content: ${SKELETON}`,
          ...(extra ? [`Additional user instructions: ${extra}`] : []),
        ];
  return lines.join('\n');
}

/** The minimum card count a typed text gives: 1 to 10, and 1 for an empty or non-numeric entry. */
export function cardCountFromInput(text: string): number {
  const value = text.trim() === '' ? NaN : Math.round(Number(text));
  if (!Number.isFinite(value)) return 1;
  return Math.min(MAX_CARDS, Math.max(1, value));
}

/** The span from the first `open` to the last `close`, or null when there is none. */
function span(text: string, open: string, close: string): string | null {
  const start = text.indexOf(open);
  const end = text.lastIndexOf(close);
  return start !== -1 && end > start ? text.slice(start, end + 1) : null;
}

/**
 * The JSON of a reply, read from `readSpan` (the reply itself when it has none); a syntax error
 * fails with the JSON reader's own text. A reply that starts with "[" and whose span does not
 * parse is read by its "["…"]" span: a bare array of cards, which the "{"…"}" span cuts inside.
 */
function parseReplyJson(text: string, readSpan: string | null): unknown {
  try {
    return readReplyJson(readSpan ?? text);
  } catch (error) {
    const arraySpan = span(text, '[', ']');
    const array =
      error instanceof SyntaxError && text.startsWith('[') && arraySpan !== null
        ? parseJsonText(arraySpan)
        : null;
    // When the array span is no JSON either, the failure is the one of the span read first.
    if (!array) throw error;
    return array.value;
  }
}

export function normalizeCardCopy(value: unknown): CardCopy {
  const item = isPlainObject(value) ? value : {};
  const sections: CardSection[] = [];
  if (Array.isArray(item.sections)) {
    for (const section of item.sections) {
      if (
        !isPlainObject(section) ||
        typeof section.heading !== 'string' ||
        typeof section.body !== 'string'
      )
        continue;
      const heading = section.heading.trim();
      const body = section.body.trim();
      if (heading !== '' && body !== '') sections.push({ heading, body });
    }
  }
  const title = typeof item.title === 'string' ? item.title.trim() : '';
  if (title === '' || sections.length === 0) throw new Error('模型返回内容缺少标题或正文段落');
  return {
    title,
    subtitle: typeof item.subtitle === 'string' ? item.subtitle.trim() : '',
    sections: sections.slice(0, 6),
    footer: typeof item.footer === 'string' ? item.footer.trim() : '',
  };
}

/** The cards of a reply: its `cards` list, or the reply itself when it is a list. */
export function parseCardReply(reply: string, minimum: number, maximum = MAX_CARDS): CardCopy[] {
  const text = cleanModelReply(reply);
  const parsed = parseReplyJson(text, span(text, '{', '}') ?? span(text, '[', ']'));
  const list = Array.isArray(parsed) ? parsed : isPlainObject(parsed) ? parsed.cards : undefined;
  if (!Array.isArray(list)) throw new Error('模型未返回卡片数组');
  const cards = list.map(normalizeCardCopy);
  if (cards.length < minimum)
    throw new Error(`模型返回了 ${cards.length} 张卡片，至少需要 ${minimum} 张`);
  if (cards.length > maximum)
    throw new Error(`模型返回了 ${cards.length} 张卡片，最多允许 ${maximum} 张`);
  return cards;
}

/** The highlights of a reply, trimmed and cut to their first 1,000 code points. */
export function parseHighlights(reply: string): string {
  const text = cleanModelReply(reply);
  const parsed = parseReplyJson(text, span(text, '{', '}'));
  const highlights = isPlainObject(parsed) ? parsed.highlights : undefined;
  if (typeof highlights !== 'string' || highlights.trim() === '')
    throw new Error('模型返回内容缺少素材要点');
  return Array.from(highlights.trim()).slice(0, HIGHLIGHTS_LIMIT).join('');
}
