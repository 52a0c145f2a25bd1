// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { useLangStore } from '../../i18n/langStore';
import {
  ModelChatError,
  type ChatChunk,
  type ChatMessage,
  type ChatStream,
} from '../../services/model';
import { defaultLlmConfig, useConfigStore } from '../../store/configStore';
import { appStoreDeps, createChatPage, type ChatPage, type ChatPageDeps } from './chatPageStore';
import {
  CHAT_HISTORY_KEY,
  useChatHistoryStore,
  useKnowledgeStore,
  useMemoryStore,
  useSkillStore,
  type ChatSession,
} from './chatStores';

/** One chat call of the fake client: the test hands out its pieces or its failure. */
interface Call {
  messages: ChatMessage[];
  system: string | undefined;
  model: string | undefined;
  provider: string | undefined;
  piece: (content: string) => Promise<void>;
  fail: (message: string) => Promise<void>;
  end: () => Promise<void>;
  returned: boolean;
}

/**
 * Runs the event loop until a turn passes in which neither the page's stores nor the fake's
 * calls changed; a page that keeps changing fails the test.
 */
const settle = async () => {
  let changes = 0;
  const count = () => {
    changes += 1;
  };
  const stops = [chat.useStore.subscribe(count), useChatHistoryStore.subscribe(count)];
  try {
    for (let turn = 0; turn < 1000; turn += 1) {
      const before = changes + fake.calls.length;
      await new Promise((r) => setTimeout(r, 0));
      if (changes + fake.calls.length === before) return;
    }
    throw new Error('the chat page kept changing for 1000 turns of the event loop');
  } finally {
    stops.forEach((stop) => stop());
  }
};

function fakeClient() {
  const calls: Call[] = [];
  const embeds: { text: string; settings: { baseUrl: string; model: string } }[] = [];
  let embedAnswer: () => Promise<number[]> = async () => [1, 0];
  const chat = (
    messages: ChatMessage[],
    system?: string,
    model?: string,
    provider?: string,
  ): ChatStream => {
    const queue: ({ chunk: ChatChunk } | { error: Error } | { end: true })[] = [];
    let wake: (() => void) | null = null;
    const push = async (item: (typeof queue)[number]) => {
      queue.push(item);
      wake?.();
      await settle();
    };
    const call: Call = {
      messages,
      system,
      model,
      provider,
      piece: (content) => push({ chunk: { content, done: false } }),
      fail: (message) => push({ error: new ModelChatError(message) }),
      end: () => push({ end: true }),
      returned: false,
    };
    calls.push(call);
    async function* stream(): AsyncGenerator<ChatChunk> {
      try {
        for (;;) {
          while (queue.length === 0) await new Promise<void>((r) => (wake = r));
          const item = queue.shift()!;
          if ('end' in item) return;
          if ('error' in item) throw item.error;
          yield item.chunk;
        }
      } finally {
        call.returned = true;
      }
    }
    return stream() as ChatStream;
  };
  return {
    calls,
    embeds,
    failEmbedding: () => {
      embedAnswer = async () => {
        throw new Error('Embedding 失败 HTTP 500: down');
      };
    },
    client: {
      chat,
      embedText: (text: string, settings: { baseUrl: string; model: string }) => {
        embeds.push({ text, settings });
        return embedAnswer();
      },
    },
  };
}

let fake: ReturnType<typeof fakeClient>;
let clock = 1_700_000_000_000;
let chat: ChatPage;

/** The page over the app's stores, with the fake client, a set clock and a fixed random. */
const storeDeps = (): ChatPageDeps => ({
  ...appStoreDeps,
  model: fake.client,
  now: () => clock,
  random: () => 0.5,
});

beforeEach(() => {
  localStorage.clear();
  fake = fakeClient();
  clock = 1_700_000_000_000;
  useLangStore.setState({ lang: 'zh' });
  useConfigStore.setState({
    llmConfig: { ...defaultLlmConfig(), provider: 'ollama', model: 'qwen3' },
    providerConfigs: {},
    fallbacks: [],
  });
  useChatHistoryStore.setState({ sessions: [] });
  useSkillStore.setState({ skills: [] });
  useMemoryStore.setState({ memories: [] });
  useKnowledgeStore.setState({ docs: [], chunks: [] });
  chat = createChatPage(storeDeps());
});

const page = () => chat.useStore.getState();
const sessions = () => useChatHistoryStore.getState().sessions;

async function ask(question: string) {
  chat.setComposer(question);
  const done = chat.send();
  await settle();
  return { done, call: fake.calls.at(-1)! };
}

describe('a send', () => {
  it('streams, saves the session exactly and asks with the bare prompt when nothing is stored', async () => {
    const { done, call } = await ask('  写一个标题  ');
    expect(page().composer).toBe('');
    expect(page().streaming).toBe(true);
    expect(page().messages).toEqual([{ role: 'user', content: '写一个标题' }]);
    expect(call.system).toBe('你是一个专业的 AI 助手。\n\n请用简洁、准确的中文回答问题。');
    expect([call.provider, call.model]).toEqual(['ollama', 'qwen3']);
    await call.piece('第一');
    expect(page().streamingText).toBe('第一');
    await call.piece('段');
    await call.end();
    await done;
    expect(page().streaming).toBe(false);
    expect(page().streamingText).toBe('');
    expect(page().messages.at(-1)).toEqual({ role: 'assistant', content: '第一段' });
    expect(sessions()).toEqual([
      {
        id: 'session-1700000000000-iiii',
        title: '写一个标题',
        createdAt: clock,
        updatedAt: clock,
        messages: [
          { role: 'user', content: '写一个标题' },
          { role: 'assistant', content: '第一段' },
        ],
        entityId: null,
      },
    ]);
    expect(JSON.parse(localStorage.getItem(CHAT_HISTORY_KEY)!)).toEqual({
      state: { sessions: sessions() },
      version: 0,
    });
    expect(fake.embeds).toEqual([]);
    expect(localStorage.getItem('my-app-skills')).toBeNull();
    expect(localStorage.getItem('my-app-memory')).toBeNull();
    expect(localStorage.getItem('my-app-kb')).toBeNull();
  });

  it('saves later sends into the same session, created once', async () => {
    let { done, call } = await ask('one');
    await call.piece('a');
    await call.end();
    await done;
    clock += 5000;
    ({ done, call } = await ask('two'));
    expect(call.messages).toEqual([
      { role: 'user', content: 'one' },
      { role: 'assistant', content: 'a' },
      { role: 'user', content: 'two' },
    ]);
    await call.piece('b');
    await call.end();
    await done;
    expect(sessions()).toHaveLength(1);
    expect(sessions()[0]).toMatchObject({
      title: 'two',
      createdAt: clock - 5000,
      updatedAt: clock,
    });
    expect(sessions()[0].messages).toHaveLength(4);
  });

  it('does nothing for blank text or while an answer streams', async () => {
    chat.setComposer('   ');
    await chat.send();
    expect(fake.calls).toHaveLength(0);
    await ask('q');
    chat.setComposer('more');
    await chat.send();
    expect(fake.calls).toHaveLength(1);
  });

  it('shows a failure as the error message and saves nothing; a later send carries it', async () => {
    let { done, call } = await ask('q');
    await call.fail('所有模型均不可用');
    await done;
    expect(page().messages).toEqual([
      { role: 'user', content: 'q' },
      { role: 'assistant', content: '错误：Error: 所有模型均不可用' },
    ]);
    expect(page().streaming).toBe(false);
    expect(sessions()).toEqual([]);
    ({ done, call } = await ask('again'));
    expect(call.messages[1]).toEqual({
      role: 'assistant',
      content: '错误：Error: 所有模型均不可用',
    });
    await call.piece('ok');
    await call.end();
    await done;
    expect(sessions()[0].messages).toHaveLength(4);
  });

  it('speaks English in the prompt and the error text', async () => {
    useLangStore.setState({ lang: 'en' });
    const { done, call } = await ask('q');
    expect(call.system).toBe(
      'You are a professional AI assistant.\n\nAnswer in concise, accurate English.',
    );
    await call.fail('boom');
    await done;
    expect(page().messages[1].content).toBe('Error: Error: boom');
  });

  it('uses the active pair for an empty selection', async () => {
    useConfigStore.setState({
      llmConfig: { ...defaultLlmConfig(), provider: 'openai', model: '' },
    });
    chat.resetChatPage();
    chat.useStore.setState({ modelSelection: '' });
    const { call } = await ask('q');
    expect([call.provider, call.model]).toEqual(['openai', '']);
  });
});

describe('stop', () => {
  it('before the first piece: the next piece ends the send with an empty answer, saved', async () => {
    const { done, call } = await ask('q');
    chat.stop();
    expect(page().streaming).toBe(false);
    await call.piece('late');
    await done;
    expect(call.returned).toBe(true);
    expect(page().messages).toEqual([
      { role: 'user', content: 'q' },
      { role: 'assistant', content: '' },
    ]);
    expect(sessions()[0].messages.at(-1)).toEqual({ role: 'assistant', content: '' });
  });

  it('then a failure: nothing shown, nothing saved', async () => {
    const { done, call } = await ask('q');
    await call.piece('part');
    chat.stop();
    await call.fail('broken');
    await done;
    expect(page().messages).toEqual([{ role: 'user', content: 'q' }]);
    expect(sessions()).toEqual([]);
  });

  it('a stopped send that ends after a newer send leaves the newer conversation alone', async () => {
    const first = await ask('first');
    await first.call.piece('partial');
    chat.stop();
    const second = await ask('second');
    expect(second.call.messages).toEqual([
      { role: 'user', content: 'first' },
      { role: 'user', content: 'second' },
    ]);
    await second.call.piece('answer two');
    await second.call.end();
    await second.done;
    // The first stream wakes only now.
    await first.call.piece('more');
    await first.done;
    expect(page().messages).toEqual([
      { role: 'user', content: 'first' },
      { role: 'user', content: 'second' },
      { role: 'assistant', content: 'answer two' },
    ]);
    expect(sessions()).toHaveLength(1);
    expect(sessions()[0].messages).toEqual(page().messages);
  });
});

describe('redo, new chat and stored sessions', () => {
  it('redo on an error message asks the question again and replaces it', async () => {
    let { done, call } = await ask('  q  ');
    await call.fail('down');
    await done;
    const redone = chat.redo();
    await settle();
    call = fake.calls.at(-1)!;
    expect(call.messages).toEqual([{ role: 'user', content: 'q' }]);
    await call.piece('fine');
    await call.end();
    await redone;
    expect(page().messages).toEqual([
      { role: 'user', content: 'q' },
      { role: 'assistant', content: 'fine' },
    ]);
    expect(sessions()[0].messages).toEqual(page().messages);
  });

  it('redo does nothing without an answer after a question', async () => {
    chat.useStore.setState({ messages: [{ role: 'user', content: 'q' }] });
    await chat.redo();
    expect(fake.calls).toHaveLength(0);
  });

  it('a send outlasting "New chat" saves into its own session and is not shown', async () => {
    const { done, call } = await ask('old question');
    chat.newChat();
    expect(page().messages).toEqual([]);
    expect(page().streaming).toBe(false);
    const other = await ask('new question');
    await other.call.piece('new answer');
    await other.call.end();
    await other.done;
    clock += 1;
    await call.piece('old answer');
    await call.end();
    await done;
    expect(page().messages.map((m) => m.content)).toEqual(['new question', 'new answer']);
    expect(sessions().map((s) => s.messages.map((m) => m.content))).toEqual([
      ['old question', 'old answer'],
      ['new question', 'new answer'],
    ]);
    expect(new Set(sessions().map((s) => s.id)).size).toBe(2);
  });

  it('an opened session takes later sends at its place in the list', async () => {
    useChatHistoryStore.setState({
      sessions: [
        {
          id: 'a',
          title: 'a',
          createdAt: 1,
          updatedAt: 1,
          messages: [{ role: 'user', content: 'qa' }],
          entityId: null,
        },
        {
          id: 'b',
          title: 'b',
          createdAt: 2,
          updatedAt: 2,
          messages: [{ role: 'user', content: 'qb' }],
          entityId: null,
        },
      ],
    });
    chat.openSession(sessions()[1]);
    const { done, call } = await ask('more');
    await call.piece('x');
    await call.end();
    await done;
    expect(sessions().map((s) => s.id)).toEqual(['a', 'b']);
    expect(sessions()[1]).toMatchObject({ createdAt: 2, updatedAt: clock, title: 'more' });
    expect(sessions()[1].messages.map((m) => m.content)).toEqual(['qb', 'more', 'x']);
  });
});

describe('the knowledge step', () => {
  const chunk = (id: string, docId: string, text: string, vector: number[]) => ({
    id,
    docId,
    text,
    vector,
  });
  beforeEach(() => {
    useKnowledgeStore.setState({
      docs: [
        { id: 'd1', title: 'Doc 1' },
        { id: 'd2', title: 'Doc 2' },
      ],
      chunks: [
        chunk('c1', 'd1', 'far', [0, 1]),
        chunk('c2', 'd2', 'near', [1, 0.1]),
        chunk('c3', 'd1', 'never embedded', []),
      ],
    });
  });

  it('embeds the question with the default local base and adds the best chunks', async () => {
    const { call } = await ask('问题');
    expect(fake.embeds).toEqual([
      { text: '问题', settings: { baseUrl: 'http://127.0.0.1:11434', model: 'nomic-embed-text' } },
    ]);
    expect(call.system).toBe(
      '你是一个专业的 AI 助手。\n\n---\n## 相关知识库内容\n\n[1] near\n\n[2] far\n\n请用简洁、准确的中文回答问题。',
    );
  });

  it('uses the local server base of the settings and one document only', async () => {
    useConfigStore.setState({ providerConfigs: { ollama: { baseUrl: 'http://127.0.0.1:9/v1' } } });
    chat.setKnowledgeSelection('d1');
    const { call } = await ask('q');
    expect(fake.embeds[0].settings.baseUrl).toBe('http://127.0.0.1:9/v1');
    expect(call.system).toContain('[1] far\n\n请用');
    expect(call.system).not.toContain('near');
  });

  it.each([
    ['"none" chosen', () => chat.setKnowledgeSelection('__none__'), 0],
    [
      'a document without embedded chunks',
      () => useKnowledgeStore.setState({ chunks: [chunk('c3', 'd1', 't', [])] }),
      0,
    ],
    ['an embedding failure', () => fake.failEmbedding(), 1],
  ])('%s: the answer comes without a knowledge block', async (_name, arrange, embeds) => {
    arrange();
    const { call } = await ask('q');
    expect(fake.embeds).toHaveLength(embeds);
    expect(call.system).toBe('你是一个专业的 AI 助手。\n\n请用简洁、准确的中文回答问题。');
  });

  it('waits for the embedding before the model request', async () => {
    let release: (v: number[]) => void = () => undefined;
    fake.client.embedText = () => new Promise<number[]>((r) => (release = r));
    chat.setComposer('q');
    const done = chat.send();
    await settle();
    expect(fake.calls).toHaveLength(0);
    release([1, 0]);
    await settle();
    expect(fake.calls).toHaveLength(1);
    await fake.calls[0].end();
    await done;
  });
});

describe('two chat pages', () => {
  it('keep their own state: a stop in one leaves the send of the other running', async () => {
    let otherSessions: ChatSession[] = [];
    const other = createChatPage({
      ...storeDeps(),
      sessions: () => otherSessions,
      setSessions: (list) => (otherSessions = list),
    });
    const first = await ask('one');
    expect(other.useStore.getState()).toMatchObject({ messages: [], streaming: false });
    other.setComposer('two');
    const second = other.send();
    await settle();
    other.stop();
    expect(page()).toMatchObject({ streaming: true, composer: '' });
    await fake.calls[1].piece('late');
    await second;
    await first.call.piece('a');
    await first.call.end();
    await first.done;
    expect(page().messages).toEqual([
      { role: 'user', content: 'one' },
      { role: 'assistant', content: 'a' },
    ]);
    expect(other.useStore.getState().messages).toEqual([
      { role: 'user', content: 'two' },
      { role: 'assistant', content: '' },
    ]);
    expect(sessions().map((s) => s.title)).toEqual(['one']);
    expect(otherSessions.map((s) => s.title)).toEqual(['two']);
  });
});
