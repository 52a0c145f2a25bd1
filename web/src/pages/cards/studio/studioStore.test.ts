// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ChatChunk } from '../../../services/model';
import { createCardStore, type CardEntry } from './cardStore';
import { SAMPLE_CARD } from '../frame/sampleCard';
import { createStudio, type StudioDeps } from './studioStore';

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

const PNG = (n: number) => `data:image/png;base64,${'A'.repeat(n)}=`;
const image = (n: number) => ({ src: PNG(n), mode: 'floating' as const, opacity: 0.9, size: 34 });
const planOf = (title: string) => ({
  recipe_id: 'M01',
  recipe_label: '生活',
  family: 'editorial',
  short_title: title.slice(0, 4),
});
const entry = (title: string, withImage?: number): CardEntry => ({
  copy: { title, subtitle: '', sections: [{ heading: 'h', body: 'b' }], footer: '' },
  plan: planOf(title),
  ...(withImage ? { image: image(withImage) } : {}),
});

interface Rig {
  studio: ReturnType<typeof createStudio>;
  cards: ReturnType<typeof createCardStore>;
  invokes: { cmd: string; args?: Record<string, unknown> }[];
  chats: unknown[][];
  files: { saved: { text: string; name: string }[]; open: string | null };
  setReply: (text: string | Error) => void;
  lang: { value: string };
}

function rig(over: Partial<StudioDeps> = {}): Rig {
  const cards = createCardStore();
  const invokes: Rig['invokes'] = [];
  const chats: unknown[][] = [];
  const files: Rig['files'] = { saved: [], open: null };
  let reply: string | Error = '';
  const lang = { value: 'zh' };
  const studio = createStudio({
    cards,
    invoke: async (cmd, args) => {
      invokes.push({ cmd, args });
      const title = (args?.args as { title: string }).title;
      if (title.includes('拒绝')) throw 'missing field `title`';
      return planOf(title);
    },
    chat: (...args) => {
      chats.push(args);
      const text = reply;
      return (async function* (): AsyncGenerator<ChatChunk> {
        if (text instanceof Error) throw text;
        for (const piece of text.match(/[\s\S]{1,7}/g) ?? []) {
          yield { content: '', reasoning: '想', done: false };
          yield { content: piece, done: false };
        }
      })();
    },
    config: () => ({
      llmConfig: { provider: 'ollama', baseUrl: 'http://127.0.0.1:1', model: 'fake-small' },
      providerConfigs: { ollama: { model: 'fake-small' } },
    }),
    lang: () => lang.value,
    saveTextFile: async (text, name) => {
      files.saved.push({ text, name });
      return true;
    },
    openTextFile: async () => files.open,
    writeClipboard: async () => undefined,
    now: () => Date.UTC(2025, 0, 31, 12),
    randomUUID: () => `uuid-${invokes.length}-${Math.random()}`,
    setTimer: () => undefined,
    ...over,
  });
  studio.openStudio();
  return { studio, cards, invokes, chats, files, setReply: (t) => (reply = t), lang };
}

const page = (r: Rig) => r.studio.useStore.getState();
const set = (r: Rig) => r.cards.useStore.getState();

describe('manual create or update', () => {
  it.each<[string, string, { heading: string; body: string }[], string]>([
    ['a blank title', '  ', [{ heading: 'h', body: 'b' }], '请输入卡片标题'],
    [
      'only incomplete sections',
      '标题',
      [
        { heading: 'h', body: ' ' },
        { heading: '', body: 'b' },
      ],
      '至少需要一个完整的正文段落',
    ],
  ])('with %s shows its message and plans nothing', (_name, title, sections, message) => {
    const r = rig();
    r.studio.editField('title', title);
    for (const [at, s] of sections.entries()) {
      if (at >= page(r).form.sections.length) r.studio.addSection();
      r.studio.editSection(at, 'heading', s.heading);
      r.studio.editSection(at, 'body', s.body);
    }
    while (page(r).form.sections.length > sections.length)
      r.studio.removeSection(page(r).form.sections.length - 1);
    void r.studio.createManualCard();
    expect(page(r).error).toBe(message);
    expect(r.invokes).toEqual([]);
  });

  it('makes a one-card set from the cleaned form, planned with the fixed planner values', async () => {
    const r = rig();
    r.studio.editField('title', '  a/b:c  ');
    r.studio.editSection(0, 'heading', '  专注 ');
    r.studio.addSection();
    const done = r.studio.createManualCard();
    expect(page(r).busy).toBe(true);
    await done;
    expect(r.invokes).toEqual([
      {
        cmd: 'lumaro_plan',
        args: {
          args: { category: 'lifestyle', density: 0.2, prefer_swiss: false, title: 'a/b:c' },
        },
      },
    ]);
    expect(set(r).cards).toHaveLength(1);
    expect(set(r).cards[0].copy).toEqual({
      ...SAMPLE_CARD,
      title: 'a/b:c',
      sections: SAMPLE_CARD.sections,
    });
    expect(page(r).form.sections).toHaveLength(3);
    expect(page(r).busy).toBe(false);
  });

  it("replaces the active card's copy and plan, keeps its picture and keeps it active", async () => {
    const r = rig();
    r.cards.setCards([entry('一', 4), entry('二', 8), entry('三')]);
    r.studio.selectCard(1);
    expect(page(r).form.title).toBe('二');
    r.studio.editField('title', '新二');
    expect(set(r).cards[1].copy.title).toBe('新二');
    await r.studio.createManualCard();
    const cards = set(r).cards;
    expect(cards.map((c) => c.copy.title)).toEqual(['一', '新二', '三']);
    expect(cards[1].plan.short_title).toBe('新二');
    expect(cards[1].image).toEqual(image(8));
    expect(set(r).activeCardIndex).toBe(1);
  });

  it("passes the planner's rejection text unchanged and keeps the set", async () => {
    const r = rig();
    r.cards.setCards([entry('一')]);
    r.studio.editField('title', '拒绝');
    const before = set(r).cards[0].plan;
    await r.studio.createManualCard();
    expect(page(r).error).toBe('生成失败: missing field `title`');
    expect(set(r).cards[0].plan).toEqual(before);
  });

  it("reports a storage refusal as the flow's failure", async () => {
    const r = rig();
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('quota exceeded', 'QuotaExceededError');
    });
    await r.studio.createManualCard();
    expect(page(r).error).toBe('生成失败: quota exceeded');
    expect(set(r).cards).toHaveLength(1);
  });
});

describe('reset and stepping', () => {
  it('reset on the last of three makes the new last active and loads its copy; on the only card refills the sample', () => {
    const r = rig();
    r.cards.setCards([entry('一'), entry('二'), entry('三')]);
    r.studio.selectCard(2);
    r.studio.resetCurrentCard();
    expect(set(r).activeCardIndex).toBe(1);
    expect(page(r).form.title).toBe('二');
    r.cards.setCards([entry('独')]);
    r.studio.resetCurrentCard();
    expect(set(r).cards).toEqual([]);
    expect(page(r).form).toEqual(SAMPLE_CARD);
  });

  it('the arrows wrap around and do nothing with fewer than two cards', () => {
    const r = rig();
    r.cards.setCards([entry('一')]);
    r.studio.stepCard(1);
    expect(set(r).activeCardIndex).toBe(0);
    r.cards.setCards([entry('一'), entry('二'), entry('三')]);
    r.studio.stepCard(-1);
    expect(set(r).activeCardIndex).toBe(2);
    r.studio.stepCard(1);
    expect(set(r).activeCardIndex).toBe(0);
  });

  it('choosing chinese while the layout is numbers gives the classic layout', () => {
    const r = rig();
    r.studio.chooseCardStyle('chinese');
    expect([page(r).cardStyle, page(r).emphasisMode]).toEqual(['chinese', 'default']);
    r.studio.chooseCardStyle('swiss');
    expect(page(r).emphasisMode).toBe('default');
  });
});

const copyJson = (title: string) => ({
  title,
  subtitle: '',
  sections: [{ heading: '要点', body: `${title}的正文` }],
  footer: '',
});
const aiReply = (n: number, highlights = '整组要点') =>
  '<think>先规划</think>\n```json\n' +
  JSON.stringify({
    highlights,
    cards: Array.from({ length: n }, (_v, i) => copyJson(`第${i + 1}张`)),
  }) +
  '\n```';

describe('AI generation', () => {
  it('sends the source untrimmed with the prompt and model, plans all cards and carries pictures over by index', async () => {
    const r = rig();
    r.studio.setMode('ai');
    r.cards.setSource('  素材正文  ');
    r.cards.setCards([1, 2, 3, 4, 5].map((n) => entry(`旧${n}`, n)));
    r.studio.setAi({ minCount: 3, writingStyle: 'food', density: 0.45 });
    r.setReply(aiReply(3));
    await r.studio.generateCards();
    const [messages, system, model, provider] = r.chats[0];
    expect(messages).toEqual([{ role: 'user', content: '  素材正文  ' }]);
    expect(system).toContain('文案风格：美食。');
    expect(system).toContain('目标信息密度：0.45。');
    expect(system).toContain('生成 3-10 张卡片。');
    expect([model, provider]).toEqual(['fake-small', 'ollama']);
    expect(r.invokes.map((c) => (c.args?.args as { title: string }).title)).toEqual([
      '第1张',
      '第2张',
      '第3张',
    ]);
    expect(set(r).cards.map((c) => [c.copy.title, c.image?.src])).toEqual([
      ['第1张', PNG(1)],
      ['第2张', PNG(2)],
      ['第3张', PNG(3)],
    ]);
    expect(set(r).activeCardIndex).toBe(0);
    expect(page(r).highlights).toBe('整组要点');
    expect(page(r).busy).toBe(false);
  });

  it.each<[string, string | Error, string]>([
    ['too few cards', aiReply(2), '生成失败: 模型返回了 2 张卡片，至少需要 3 张'],
    ['no highlights', aiReply(3, ' '), '生成失败: 模型返回内容缺少素材要点'],
    ['a model failure', new Error('所有模型均不可用'), '生成失败: 所有模型均不可用'],
    ['a planner rejection', aiReply(3).replace('第2张', '拒绝'), '生成失败: missing field `title`'],
  ])('fails on %s and keeps the set', async (_name, reply, message) => {
    const r = rig();
    r.studio.setAi({ minCount: 3 });
    r.cards.setCards([entry('旧')]);
    r.setReply(reply);
    await r.studio.generateCards();
    expect(page(r).error).toBe(message);
    expect(set(r).cards).toEqual([entry('旧')]);
    expect(page(r).highlights).toBe('');
  });

  it('sends nothing without a source or a model', async () => {
    const r = rig({
      config: () => ({
        llmConfig: { provider: 'openai', baseUrl: '', model: 'x' },
        providerConfigs: {},
      }),
    });
    r.cards.setSource('  ');
    await r.studio.generateCards();
    expect(page(r).error).toBe('请先输入卡片素材内容');
    r.cards.setSource('素材');
    r.lang.value = 'en';
    await r.studio.generateCards();
    expect(page(r).error).toBe('No model is available. Configure one in Settings first');
    expect(r.chats).toEqual([]);
  });

  it('a generation that ends after the page was left writes its cards but no message', async () => {
    const r = rig();
    r.setReply(aiReply(2));
    const running = r.studio.generateCards();
    r.studio.closeStudio();
    r.studio.openStudio();
    await running;
    expect(set(r).cards).toHaveLength(2);
    expect(page(r).highlights).toBe('');
    expect(page(r).busy).toBe(false);
  });

  it('a generation that ends after the page was closed writes its cards but nothing of the page', async () => {
    const r = rig();
    r.setReply(aiReply(2));
    const running = r.studio.generateCards();
    r.studio.closeStudio();
    await running;
    expect(set(r).cards).toHaveLength(2);
    expect(page(r).highlights).toBe('');
    expect(page(r).error).toBe('');
  });
});

describe('layout presets block', () => {
  it('saves under the name of an unselected preset over it, moving it to the end; typing another name makes a new one', () => {
    const r = rig();
    r.studio.typePresetName('竖版');
    r.studio.savePreset();
    r.studio.typePresetName('横版');
    r.studio.setSettings({ width: 1920, height: 1080 });
    r.studio.savePreset();
    expect(set(r).layoutPresets.map((p) => p.name)).toEqual(['竖版', '横版']);
    const first = set(r).layoutPresets[0].id;
    r.studio.selectPreset('');
    r.studio.typePresetName(' 竖版 ');
    r.studio.savePreset();
    expect(set(r).layoutPresets.map((p) => [p.name, p.config.width])).toEqual([
      ['横版', 1920],
      ['竖版', 1920],
    ]);
    expect(set(r).layoutPresets[1].id).toBe(first);
    expect(page(r).presetStatus).toBe('常用配置已保存');
    r.studio.typePresetName('别名');
    expect(page(r).selectedPresetId).toBe('');
    r.studio.savePreset();
    expect(set(r).layoutPresets).toHaveLength(3);
  });

  it('applies a preset to the page settings and the store', () => {
    const r = rig();
    r.studio.chooseCardStyle('swiss');
    r.studio.setSettings({ emphasisMode: 'chips', titleFont: 80, hasFooter: false });
    r.cards.setThemeId('custom');
    r.cards.setCustomPalette({ accent: 'tomato' });
    r.studio.typePresetName('瑞士');
    r.studio.savePreset();
    r.studio.openStudio();
    r.cards.setThemeId('family-default');
    r.studio.selectPreset(set(r).layoutPresets[0].id);
    r.studio.applyPreset();
    expect(page(r)).toMatchObject({
      cardStyle: 'swiss',
      emphasisMode: 'chips',
      titleFont: 80,
      hasFooter: false,
      presetStatus: '常用配置已应用',
    });
    expect(set(r).themeId).toBe('custom');
    expect(set(r).customPalette.accent).toBe('tomato');
  });

  it('exports to a dated file and imports it again, replacing by id', async () => {
    const r = rig();
    await r.studio.exportPresets();
    expect(page(r).presetStatus).toBe('没有可导出的常用配置');
    expect(r.files.saved).toEqual([]);
    r.studio.typePresetName('一');
    r.studio.savePreset();
    await r.studio.exportPresets();
    expect(r.files.saved[0].name).toBe('card-layout-presets-2025-01-31.json');
    expect(page(r).presetStatus).toBe('常用配置已导出');
    const file = JSON.parse(r.files.saved[0].text);
    file.presets[0].name = '一（改）';
    file.presets.push({ ...file.presets[0], id: 'other', name: '二' });
    r.files.open = JSON.stringify(file);
    await r.studio.importPresets();
    expect(page(r).presetStatus).toBe('常用配置已导入 (2)');
    expect(set(r).layoutPresets.map((p) => p.name)).toEqual(['一（改）', '二']);
    r.files.open = JSON.stringify({
      presets: [
        { ...file.presets[0], id: 'third', config: { ...file.presets[0].config, width: 319 } },
      ],
    });
    await r.studio.importPresets();
    expect(page(r).presetStatus).toBe('常用配置导入失败: 常用配置包含无效或缺失的字段');
    expect(set(r).layoutPresets).toHaveLength(2);
    r.files.open = null;
    await r.studio.importPresets();
    expect(page(r).presetStatus).toBe('常用配置导入失败: 常用配置包含无效或缺失的字段');
  });

  it('an export whose dialog answers after the page was opened again writes no status there', async () => {
    let answer: (written: boolean) => void = () => undefined;
    const r = rig({ saveTextFile: () => new Promise((done) => (answer = done)) });
    r.studio.typePresetName('一');
    r.studio.savePreset();
    const exporting = r.studio.exportPresets();
    r.studio.closeStudio();
    r.studio.openStudio();
    answer(true);
    await exporting;
    expect(page(r).presetStatus).toBe('');
  });

  it('shows an export failure with its text', async () => {
    const r = rig({ saveTextFile: async () => Promise.reject('磁盘已满') });
    r.studio.typePresetName('一');
    r.studio.savePreset();
    await r.studio.exportPresets();
    expect(page(r).presetStatus).toBe('常用配置导出失败: 磁盘已满');
  });
});
