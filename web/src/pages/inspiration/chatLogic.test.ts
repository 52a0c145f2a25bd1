import { describe, expect, it } from 'vitest';
import { defaultLlmConfig, type ConfigFields } from '../../store/configStore';
import {
  fittingSelection,
  historyRowText,
  historyRows,
  makeSessionId,
  modelEntries,
  sessionTitle,
  splitSelection,
  splitThink,
  systemPrompt,
  upsertSession,
} from './chatLogic';
import type { ChatSession } from './chatStores';

type ModelConfig = Pick<ConfigFields, 'llmConfig' | 'providerConfigs'>;

const config = (
  llm: Partial<ConfigFields['llmConfig']>,
  providerConfigs: ConfigFields['providerConfigs'] = {},
) => ({ llmConfig: { ...defaultLlmConfig(), ...llm }, providerConfigs }) as ModelConfig;

describe('model list', () => {
  it.each<[string, ModelConfig, string[]]>([
    [
      'active pair first, then providers in key order',
      config(
        { provider: 'openai', model: 'gpt-4o' },
        {
          deepseek: { model: 'deepseek-chat', models: ['deepseek-chat', 'deepseek-reasoner'] },
          openai: { model: 'gpt-4o-mini', models: ['gpt-4o', 'o3-mini'] },
        },
      ),
      [
        'openai::gpt-4o',
        'deepseek::deepseek-chat',
        'deepseek::deepseek-reasoner',
        'openai::gpt-4o-mini',
        'openai::o3-mini',
      ],
    ],
    [
      'blank and white-space values dropped',
      config(
        { provider: 'ollama', model: '  ' },
        {
          ollama: { model: '', models: [' ', 'qwen3', '\t'] },
        },
      ),
      ['ollama::qwen3'],
    ],
    [
      'active model trimmed, stored values kept as stored',
      config(
        { provider: 'custom', model: ' m1 ' },
        {
          custom: { model: ' m1 ', models: ['m1'] },
        },
      ),
      ['custom::m1', 'custom:: m1 '],
    ],
    [
      'the same model under two providers stays twice',
      config(
        { provider: 'openai', model: 'x' },
        {
          openrouter: { model: 'x' },
        },
      ),
      ['openai::x', 'openrouter::x'],
    ],
    [
      'no provider record: the active pair alone',
      config({ provider: 'ollama', model: 'gemma3:latest' }),
      ['ollama::gemma3:latest'],
    ],
    ['nothing at all', config({ provider: 'ollama', model: '' }), []],
  ])('%s', (_name, input, values) => {
    expect(modelEntries(input).map((entry) => entry.value)).toEqual(values);
  });

  it.each([
    ['custom::a::b', { provider: 'custom', model: 'a::b' }],
    ['openai::gpt-4o', { provider: 'openai', model: 'gpt-4o' }],
    ['', { provider: 'anthropic', model: 'claude-x' }],
  ])('splits %j at the first "::"', (selection, expected) => {
    expect(splitSelection(selection, config({ provider: 'anthropic', model: 'claude-x' }))).toEqual(
      expected,
    );
  });

  it('keeps a selection that names an entry, else takes the first or empty', () => {
    const entries = modelEntries(
      config({ provider: 'openai', model: 'a' }, { openai: { models: ['b'] } }),
    );
    expect(fittingSelection('openai::b', entries)).toBe('openai::b');
    expect(fittingSelection('openai::gone', entries)).toBe('openai::a');
    expect(fittingSelection('openai::a', [])).toBe('');
  });
});

describe('system prompt', () => {
  const date = (ms: number) => `D${ms}`;
  const skills = [
    { name: 'S1', content: 'one' },
    { name: 'S2', content: 'two' },
  ];
  const memories = Array.from({ length: 12 }, (_, i) => ({
    id: `m${i}`,
    summary: `sum${i}`,
    createdAt: i,
  }));
  it.each([
    ['zh, no blocks', 'zh', {}, '你是一个专业的 AI 助手。\n\n请用简洁、准确的中文回答问题。'],
    [
      'en, no blocks',
      'en',
      {},
      'You are a professional AI assistant.\n\nAnswer in concise, accurate English.',
    ],
    [
      'a hand-written language is Chinese',
      'fr',
      {},
      '你是一个专业的 AI 助手。\n\n请用简洁、准确的中文回答问题。',
    ],
    [
      'two skills',
      'en',
      { skills },
      'You are a professional AI assistant.\n\n---\n## 参考技能库\n\n### S1\n\none\n\n---\n\n### S2\n\ntwo' +
        '\n\nAnswer in concise, accurate English.',
    ],
    [
      'twelve memories give ten lines',
      'zh',
      { memories },
      '你是一个专业的 AI 助手。\n\n---\n## 历史记忆\n\n' +
        Array.from({ length: 10 }, (_, i) => `- [D${i}] sum${i}`).join('\n') +
        '\n\n请用简洁、准确的中文回答问题。',
    ],
    [
      'all three blocks in order',
      'zh',
      { skills: [skills[0]], memories: [memories[0]], chunks: [{ text: 'A' }, { text: 'B' }] },
      '你是一个专业的 AI 助手。\n\n---\n## 参考技能库\n\n### S1\n\none' +
        '\n\n---\n## 历史记忆\n\n- [D0] sum0' +
        '\n\n---\n## 相关知识库内容\n\n[1] A\n\n[2] B' +
        '\n\n请用简洁、准确的中文回答问题。',
    ],
  ])('%s', (_name, lang, blocks, expected) => {
    expect(systemPrompt(lang, { skills: [], memories: [], chunks: [], ...blocks }, date)).toBe(
      expected,
    );
  });
});

describe('sessions', () => {
  const session = (id: string, extra: Partial<ChatSession> = {}): ChatSession => ({
    id,
    title: id,
    createdAt: 1,
    updatedAt: 2,
    messages: [{ role: 'user', content: `question of ${id}` }],
    entityId: null,
    ...extra,
  });

  it('puts a new session in front and keeps the first 100', () => {
    const stored = Array.from({ length: 100 }, (_, i) => session(`s${i}`));
    const next = upsertSession(stored, session('new'));
    expect(next).toHaveLength(100);
    expect(next[0].id).toBe('new');
    expect(next.at(-1)!.id).toBe('s98');
  });

  it('replaces a stored session at its place', () => {
    const stored = [session('a'), session('b'), session('c')];
    const next = upsertSession(stored, session('c', { title: 'again' }));
    expect(next.map((s) => [s.id, s.title])).toEqual([
      ['a', 'a'],
      ['b', 'b'],
      ['c', 'again'],
    ]);
  });

  it.each([
    ['', 'New chat'],
    ['short', 'short'],
    ['x'.repeat(50), 'x'.repeat(40)],
    // 40 UTF-16 code units: a character outside the BMP counts twice.
    ['😀'.repeat(25), '😀'.repeat(20)],
  ])('titles %j as %j', (question, title) => {
    expect(sessionTitle(question)).toBe(title);
  });

  it('makes ids of the time and four base-36 characters', () => {
    const values = [0, 0.5, 0.999, 0.3];
    expect(makeSessionId(1700000000123, () => values.shift()!)).toBe('session-1700000000123-0iza');
    expect(makeSessionId(5, Math.random)).toMatch(/^session-5-[0-9a-z]{4}$/);
  });

  it('lists at most 20 rows of the entity, each cut to 40 units and followed by "..."', () => {
    const stored = [
      session('other', { entityId: 'doc-1' }),
      ...Array.from({ length: 25 }, (_, i) =>
        session(`s${i}`, { messages: [{ role: 'user', content: `q${i}${'z'.repeat(45)}` }] }),
      ),
    ];
    const rows = historyRows(stored, null);
    expect(rows).toHaveLength(20);
    expect(rows[0].id).toBe('s0');
    expect(historyRowText(rows[0])).toBe(`q0${'z'.repeat(38)}...`);
    expect(historyRowText(session('short', { messages: [{ role: 'user', content: 'hi' }] }))).toBe(
      'hi...',
    );
    expect(historyRowText(session('none', { messages: [] }))).toBe('...');
  });
});

describe('think split', () => {
  it.each([
    ['no tag', 'plain answer', { visible: 'plain answer', think: '', thinking: false }],
    [
      'unclosed tag',
      'before<think>still going',
      { visible: 'before', think: 'still going', thinking: true },
    ],
    ['one block', 'a<think>why</think>b', { visible: 'ab', think: 'why', thinking: false }],
    [
      'close before open stays visible',
      'x</think>y<think>z',
      { visible: 'x</think>y', think: 'z', thinking: true },
    ],
    [
      'close before a closed pair',
      '</think>a<think>t</think>b',
      { visible: '</think>ab', think: 't', thinking: false },
    ],
    [
      'only the first pair',
      '<think>1</think>m<think>2</think>e',
      { visible: 'm<think>2</think>e', think: '1', thinking: false },
    ],
    ['empty think', '<think></think>answer', { visible: 'answer', think: '', thinking: false }],
  ])('%s', (_name, text, expected) => {
    expect(splitThink(text)).toEqual(expected);
  });
});
