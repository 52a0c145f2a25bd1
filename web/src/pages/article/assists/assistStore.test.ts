import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { create } from 'zustand';
import type { ChatChunk, ChatMessage } from '../../../services/model';
import { ModelChatError } from '../../../services/model';
import type { ConfigFields } from '../../../store/configStore';
import { assists, DEFAULT_EXTRA_INSTRUCTION, type AssistDeps } from './assistStore';
import { tagSystemPrompt, titleSystemPrompt } from './assistPrompts';
import { TAGS_END, TAGS_START } from './tagsBlock';

interface Call {
  messages: ChatMessage[];
  system?: string;
  model?: string;
  provider?: string;
}

/** A model whose answers the test plays: pieces, then an end or a failure. */
function scriptedModel() {
  const calls: Call[] = [];
  const pending: {
    push: (piece: string) => void;
    end: () => void;
    fail: (message: string) => void;
  }[] = [];
  const chat = (
    messages: ChatMessage[],
    system?: string,
    model?: string,
    provider?: string,
  ): AsyncIterable<ChatChunk> => {
    calls.push({ messages, system, model, provider });
    const queue: (ChatChunk | Error | null)[] = [];
    let wake: (() => void) | null = null;
    const put = (item: ChatChunk | Error | null) => {
      queue.push(item);
      wake?.();
    };
    pending.push({
      push: (piece) => put({ content: piece, done: false }),
      end: () => put(null),
      fail: (message) => put(new ModelChatError(message)),
    });
    return (async function* stream() {
      for (;;) {
        while (queue.length === 0) await new Promise<void>((ok) => (wake = ok));
        const item = queue.shift()!;
        if (item === null) return;
        if (item instanceof Error) throw item;
        yield item;
      }
    })();
  };
  /** Answers the oldest open request with `reply` and lets the page handle it. */
  const answer = async (reply: string, index = 0) => {
    const request = pending[index];
    request.push(reply);
    request.end();
    await settle();
  };
  return { chat, calls, pending, answer };
}

const settle = () => new Promise<void>((ok) => setTimeout(ok, 0));

type Settings = Pick<ConfigFields, 'llmConfig' | 'providerConfigs'>;
const offeredSettings: Settings = {
  llmConfig: { provider: 'deepseek', baseUrl: '', model: 'ds-chat' },
  providerConfigs: {
    ollama: { model: 'qwen' },
    deepseek: { apiKey: 'k', baseUrl: 'https://d.example/v1', model: 'ds-chat', models: ['ds-r1'] },
  },
};

function setup({
  text = '# 标题\n\n我们研究深度学习与神经网络。',
  settings = offeredSettings,
  lang = 'zh',
} = {}) {
  const model = scriptedModel();
  const settingsStore = create<Settings>(() => settings);
  const page = {
    text,
    lang,
    messages: [] as string[],
    aiKeywords: null as string[] | null,
  };
  const deps: AssistDeps = {
    chat: model.chat,
    settings: settingsStore,
    lang: () => page.lang,
    text: () => page.text,
    setText: (markdown) => {
      page.text = markdown;
    },
    setAiKeywords: (keywords) => {
      page.aiKeywords = keywords;
    },
    showMessage: (message) => page.messages.push(message),
  };
  const close = assists.openAssistSession(deps);
  return { model, page, settingsStore, deps, close };
}

const state = () => assists.useStore.getState();
let closeSession: (() => void) | null = null;
const open = (options?: Parameters<typeof setup>[0]) => {
  const opened = setup(options);
  closeSession = opened.close;
  return opened;
};
beforeEach(() => {
  closeSession = null;
});
afterEach(() => closeSession?.());

describe('the common start', () => {
  const starts: [string, () => Promise<void>][] = [
    ['titles', assists.generateTitles],
    ['keywords', assists.runKeywordAnnotation],
    ['tags', assists.extractTags],
  ];

  it.each(starts)(
    '%s: a blank article is reported before a missing model, and nothing is asked',
    async (_name, action) => {
      const { model, page } = open({
        text: ' \n ',
        settings: { ...offeredSettings, providerConfigs: {} },
      });
      await action();
      page.text = '正文';
      await action();
      expect(page.messages).toEqual([
        '请先输入文章内容',
        '没有可用的已配置模型，请先到设置中完成模型配置',
      ]);
      expect(model.calls).toEqual([]);
    },
  );

  it.each(starts)(
    '%s: asks the chosen model once while busy and clears the flag at the end',
    async (_name, action) => {
      const { model } = open();
      assists.chooseModel('ollama', 'qwen');
      const first = action();
      void action();
      expect(model.calls).toHaveLength(1);
      expect(model.calls[0]).toMatchObject({ model: 'qwen', provider: 'ollama' });
      expect(model.calls[0].messages).toHaveLength(1);
      expect(model.calls[0].messages[0].role).toBe('user');
      model.pending[0].fail('断开');
      await first;
      expect([state().titlesBusy, state().keywordsBusy, state().tagsBusy]).toEqual([
        false,
        false,
        false,
      ]);
    },
  );
});

describe('model choice', () => {
  it('is derived on opening and checked again when the settings change', () => {
    const { settingsStore } = open();
    expect([state().provider, state().model]).toEqual(['deepseek', 'ds-chat']);
    expect(state().groups.map((g) => g.provider)).toEqual(['ollama', 'deepseek']);
    assists.chooseModel('deepseek', 'ds-r1');
    settingsStore.setState({ llmConfig: { provider: 'ollama', baseUrl: '', model: 'qwen' } });
    expect([state().provider, state().model]).toEqual(['deepseek', 'ds-r1']);
    settingsStore.setState({ providerConfigs: { ollama: { model: 'qwen' } } });
    expect([state().provider, state().model]).toEqual(['ollama', 'qwen']);
    settingsStore.setState({ providerConfigs: {} });
    expect([state().provider, state().model, state().groups]).toEqual(['', '', []]);
  });
});

describe('titles', () => {
  it('sends the article without its tags block and shows the candidates in reply order', async () => {
    const { model } = open({ text: `# 旧\n\n正文\n\n${TAGS_START}\n\\#标签\n${TAGS_END}\n` });
    assists.useStore.setState({
      titleCandidates: [{ title: '早先的标题', style: '', reason: '' }],
    });
    const done = assists.generateTitles();
    expect(state().titleCandidates).toEqual([]);
    expect(state().titlesBusy).toBe(true);
    expect(model.calls[0]).toEqual({
      messages: [{ role: 'user', content: '# 旧\n\n正文' }],
      system: titleSystemPrompt('zh'),
      model: 'ds-chat',
      provider: 'deepseek',
    });
    await model.answer(
      '{"titles":[{"title":"第一个好标题","style":"稳健准确型","reason":"理由"},{"title":"第二个好标题"}]}',
    );
    await done;
    expect(state().titleCandidates.map((c) => c.title)).toEqual(['第一个好标题', '第二个好标题']);
    expect(state().titlesBusy).toBe(false);
  });

  const failures: [string, (m: ReturnType<typeof scriptedModel>) => Promise<void>, RegExp][] = [
    [
      'no valid title',
      (m) => m.answer('{"titles":[{"title":"短"}]}'),
      /^模型未返回有效标题，请重试$/,
    ],
    ['a reply that is no JSON', (m) => m.answer('抱歉'), /^标题生成失败: .+/],
    ['a null reply', (m) => m.answer('null'), /^标题生成失败: 模型的回复不是预期的格式：null$/],
    [
      'a failing model',
      async (m) => m.pending[0].fail('所有模型均不可用'),
      /^标题生成失败: 所有模型均不可用$/,
    ],
  ];
  it.each(failures)('reports %s and leaves the text alone', async (_name, play, message) => {
    const { model, page } = open();
    const before = page.text;
    const done = assists.generateTitles();
    await play(model);
    await done;
    expect(page.messages).toHaveLength(1);
    expect(page.messages[0]).toMatch(message);
    expect(page.text).toBe(before);
    expect(state().titleCandidates).toEqual([]);
  });

  it('applies a title to the text as it is at the click', () => {
    const { page } = open({ text: '导语\n\n# 旧标题\n正文' });
    page.text = '改过的导语\n\n# 旧标题\n正文';
    assists.applyTitle('新标题');
    expect(page.text).toBe('改过的导语\n# 新标题\n正文');
  });
});

describe('keyword annotation', () => {
  it('matches the reply against the article as it was and sets the mode ai', async () => {
    const { model, page } = open({ text: '# Notes\n\nWe like **Deep, Learning** a lot.' });
    assists.setExtraInstruction('  只要术语  ');
    assists.useStore.setState({ resultShown: true });
    const done = assists.runKeywordAnnotation();
    expect(state().resultShown).toBe(false);
    expect(model.calls[0].messages[0].content).toBe('# Notes\n\nWe like **Deep, Learning** a lot.');
    expect(model.calls[0].system?.split('\n').at(-1)).toBe('用户补充要求：只要术语');
    page.text = 'Something else entirely';
    await model.answer('["deep learning","absent phrase"]');
    await done;
    expect(page.aiKeywords).toEqual(['Deep, Learning']);
    expect(state().resultShown).toBe(true);
  });

  it('sets the mode ai with an empty list when nothing matches', async () => {
    const { model, page } = open();
    const done = assists.runKeywordAnnotation();
    await model.answer('{"words":["深度学习"]}');
    await done;
    expect(page.aiKeywords).toEqual([]);
    expect(state().resultShown).toBe(true);
    expect(page.messages).toEqual([]);
  });

  it('shows the result line after a failure only when reply text had arrived', async () => {
    const { model, page } = open();
    let done = assists.runKeywordAnnotation();
    model.pending[0].push('["深度');
    model.pending[0].fail('连接中断');
    await done;
    expect(state().resultShown).toBe(true);
    done = assists.runKeywordAnnotation();
    expect(state().resultShown).toBe(false);
    model.pending[1].fail('所有模型均不可用');
    await done;
    expect(state().resultShown).toBe(false);
    expect(page.messages).toEqual(['AI 标注失败: 连接中断', 'AI 标注失败: 所有模型均不可用']);
    expect(page.aiKeywords).toBeNull();
  });

  it('sends the default extra instruction', () => {
    const { model } = open();
    void assists.runKeywordAnnotation();
    expect(model.calls[0].system?.split('\n').at(-1)).toBe(
      `用户补充要求：${DEFAULT_EXTRA_INSTRUCTION}`,
    );
  });
});

describe('tags', () => {
  it('writes the parsed tags into the text as it is when the reply came, keeping edits', async () => {
    const { model, page } = open({ text: '# 标题\n\n正文' });
    const done = assists.extractTags();
    expect(model.calls[0].system).toBe(tagSystemPrompt('zh'));
    page.text = '# 标题\n\n正文，又写了一句';
    await model.answer('["#人工智能","效率工具","效率工具","x"]');
    await done;
    expect(page.text).toBe(
      `# 标题\n\n正文，又写了一句\n\n${TAGS_START}\n\\#人工智能\u3000\\#效率工具\n${TAGS_END}\n`,
    );
    expect(state().tags).toEqual(['人工智能', '效率工具']);
    expect(state().tagInput).toBe('人工智能、效率工具');
  });

  it('reports a reply without tags and a failing model without touching the text', async () => {
    const { model, page } = open();
    const before = page.text;
    let done = assists.extractTags();
    await model.answer('{"tags":"无"}');
    await done;
    done = assists.extractTags();
    model.pending[1].fail('HTTP 500');
    await done;
    expect(page.messages).toEqual(['模型未返回有效标签，请重试', '标签提取失败: HTTP 500']);
    expect(page.text).toBe(before);
  });

  it('writes the manual tag input, and an empty input removes the block', () => {
    const { page } = open({ text: '正文' });
    assists.setTagInput('#写作、 排版 ，写作');
    assists.updateTagsFromInput();
    expect(page.text).toBe(`正文\n\n${TAGS_START}\n\\#写作\u3000\\#排版\n${TAGS_END}\n`);
    expect(state().tagInput).toBe('写作、排版');
    assists.setTagInput('');
    assists.updateTagsFromInput();
    expect(page.text).toBe('正文');
    expect(state().tags).toEqual([]);
  });

  it('words prompts and messages in English', async () => {
    const { model, page } = open({ lang: 'en' });
    const done = assists.extractTags();
    expect(model.calls[0].system).toBe(tagSystemPrompt('en'));
    await model.answer('[]');
    await done;
    expect(page.messages).toEqual(['The model returned no valid tags. Try again']);
  });
});

describe('late replies', () => {
  it('change nothing once the page has closed, and leave the next opening alone', async () => {
    const first = setup({ text: '正文' });
    const titles = assists.generateTitles();
    const keywords = assists.runKeywordAnnotation();
    const tags = assists.extractTags();
    first.close();
    const second = open({ text: '新的正文' });
    const secondTitles = assists.generateTitles();
    await first.model.answer('{"titles":[{"title":"迟到的标题"}]}', 0);
    await first.model.answer('["正文"]', 1);
    await first.model.answer('["迟到标签"]', 2);
    await Promise.all([titles, keywords, tags]);
    expect(first.page).toMatchObject({ text: '正文', aiKeywords: null, messages: [] });
    expect(second.page.text).toBe('新的正文');
    expect(state().titleCandidates).toEqual([]);
    expect(state().titlesBusy).toBe(true);
    await second.model.answer('{"titles":[{"title":"此刻的标题"}]}');
    await secondTitles;
    expect(state().titleCandidates.map((c) => c.title)).toEqual(['此刻的标题']);
  });

  it('change nothing after the article was reset, and the busy flags still clear', async () => {
    const { model, page } = open({ text: '正文' });
    const titles = assists.generateTitles();
    const tags = assists.extractTags();
    assists.resetAssists();
    page.text = '示例文章';
    await model.answer('{"titles":[{"title":"迟到的标题"}]}', 0);
    model.pending[1].fail('迟到的失败');
    await Promise.all([titles, tags]);
    expect(page.text).toBe('示例文章');
    expect(page.messages).toEqual([]);
    expect(state().titleCandidates).toEqual([]);
    expect([state().titlesBusy, state().tagsBusy]).toEqual([false, false]);
  });
});
