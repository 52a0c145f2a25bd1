// System prompts of the article assists, in the interface language ("zh", else English).
import type { Lang } from '../../../i18n/langStore';

const KEYWORD_LINES = {
  zh: [
    '你是公众号排版标注助手。从文章正文中提取 1-3 个最重要的关键词短语，用于正文下划线标注。',
    '每个短语必须在原文中原样、完整出现，长度为 2-20 个字符。',
    '仅返回 JSON 字符串数组，例如 ["关键词一","关键词二"]，不要解释。',
  ],
  en: [
    'Extract 1-3 important keyword phrases from the article for inline annotation.',
    'Every phrase must appear verbatim in the source and be 2-40 characters long.',
    'Return only a JSON string array such as ["keyword one","keyword two"].',
  ],
};

const EXTRA_INSTRUCTION_LEAD = { zh: '用户补充要求：', en: 'Additional user instructions: ' };

const TITLE_LINES = {
  zh: [
    '你是公众号标题策略师。先从完整文章中判断内容类型、目标读者、核心结论、最强事实证据和读者可带走的成果，再生成标题。',
    '标题优先级：真实结论或成果 > 读者具体收益 > 事实证据 > 正文强相关实体 > 网感措辞。禁止添加正文没有的公司、产品、数字、评测结果、最强、首个、官方、开源等信息。',
    '生成 5 个实质不同且已排序的候选：稳健准确型、网感点击型、专业权威型、对比或观点型、长期价值型各 1 个。默认使用肯定句；疑问句必须对应正文明确回答的问题。',
    '标题通常 24-38 个汉字，核心实体或结果前置，一个标题只保留一个主承诺；最多一个问号或感叹号，避免术语堆砌和空洞夸张。',
    '第一个必须是综合最佳主推标题。仅返回 JSON：{"titles":[{"title":"标题","style":"稳健准确型","reason":"一句话说明点击动机与事实依据"}]}，不要解释。',
  ],
  en: [
    'Act as a WeChat article title strategist. Diagnose the content type, audience, core conclusion, strongest evidence, and reader takeaway before writing titles.',
    'Prioritize factual accuracy, concrete reader value, evidence, relevant entities, then stylistic appeal. Never invent companies, products, numbers, tests, results, or superlatives.',
    'Generate and rank 5 substantially different titles: accurate, engaging, authoritative, contrast/opinion, and evergreen. Put the best overall title first.',
    'Return only JSON: {"titles":[{"title":"Title","style":"Accurate","reason":"One-sentence rationale"}]}.',
  ],
};

const TAG_LINES = {
  zh: [
    '你是公众号文章分类助手。根据文章主题提取 3-5 个简短、明确的类别标签。',
    '标签应概括文章所属领域、主题或内容类型，每个标签 2-10 个字符。',
    '仅返回 JSON 字符串数组，例如 ["人工智能","效率工具","内容创作"]，不要解释，不要添加井号。',
  ],
  en: [
    'Extract 3-5 short, specific category tags from the article.',
    'Tags should describe its domain, topic, or content type.',
    'Return only a JSON string array in English, without # prefixes.',
  ],
};

const pick = <T>(table: { zh: T; en: T }, lang: Lang): T => (lang === 'zh' ? table.zh : table.en);

/** The keyword prompt; the extra instruction, trimmed, is its last line when not blank. */
export function keywordSystemPrompt(lang: Lang, extraInstruction: string): string {
  const lines = [...pick(KEYWORD_LINES, lang)];
  const extra = extraInstruction.trim();
  if (extra !== '') lines.push(pick(EXTRA_INSTRUCTION_LEAD, lang) + extra);
  return lines.join('\n');
}

export function titleSystemPrompt(lang: Lang): string {
  return pick(TITLE_LINES, lang).join('\n');
}

export function tagSystemPrompt(lang: Lang): string {
  return pick(TAG_LINES, lang).join('\n');
}
