import { describe, expect, it } from 'vitest';
import { keywordSystemPrompt, tagSystemPrompt, titleSystemPrompt } from './assistPrompts';

describe('assist prompts', () => {
  it('words the keyword prompt per language, with the extra instruction trimmed or left out', () => {
    expect(keywordSystemPrompt('zh', '  优先技术名词 ').split('\n')).toEqual([
      '你是公众号排版标注助手。从文章正文中提取 1-3 个最重要的关键词短语，用于正文下划线标注。',
      '每个短语必须在原文中原样、完整出现，长度为 2-20 个字符。',
      '仅返回 JSON 字符串数组，例如 ["关键词一","关键词二"]，不要解释。',
      '用户补充要求：优先技术名词',
    ]);
    expect(keywordSystemPrompt('en', ' \n ')).toBe(
      'Extract 1-3 important keyword phrases from the article for inline annotation.\n' +
        'Every phrase must appear verbatim in the source and be 2-40 characters long.\n' +
        'Return only a JSON string array such as ["keyword one","keyword two"].',
    );
    expect(keywordSystemPrompt('fr', 'terms').split('\n').at(-1)).toBe(
      'Additional user instructions: terms',
    );
  });

  it('words the title prompt per language', () => {
    const zh = titleSystemPrompt('zh').split('\n');
    expect(zh).toHaveLength(5);
    expect(zh[0]).toBe(
      '你是公众号标题策略师。先从完整文章中判断内容类型、目标读者、核心结论、最强事实证据和读者可带走的成果，再生成标题。',
    );
    expect(zh[4]).toBe(
      '第一个必须是综合最佳主推标题。仅返回 JSON：{"titles":[{"title":"标题","style":"稳健准确型","reason":"一句话说明点击动机与事实依据"}]}，不要解释。',
    );
    const en = titleSystemPrompt('en').split('\n');
    expect(en).toHaveLength(4);
    expect(en[3]).toBe(
      'Return only JSON: {"titles":[{"title":"Title","style":"Accurate","reason":"One-sentence rationale"}]}.',
    );
  });

  it('words the tag prompt per language', () => {
    expect(tagSystemPrompt('zh')).toBe(
      '你是公众号文章分类助手。根据文章主题提取 3-5 个简短、明确的类别标签。\n' +
        '标签应概括文章所属领域、主题或内容类型，每个标签 2-10 个字符。\n' +
        '仅返回 JSON 字符串数组，例如 ["人工智能","效率工具","内容创作"]，不要解释，不要添加井号。',
    );
    expect(tagSystemPrompt('en')).toBe(
      'Extract 3-5 short, specific category tags from the article.\n' +
        'Tags should describe its domain, topic, or content type.\n' +
        'Return only a JSON string array in English, without # prefixes.',
    );
  });
});
