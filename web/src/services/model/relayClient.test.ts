// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { shellBridge } from '../../bridge/shellBridge';
import type { FakeBridge } from '../../testing/fakeBridge';
import { createModelChat } from './modelChat';
import { chunksOfSseLine, LineBuffer } from './sseLines';
import { drain, relayBridge, sse, type RelayScript } from './testKit';
import { StopSignal, type ChatChunk } from './types';

let bridge: FakeBridge | undefined;
afterEach(() => {
  bridge?.uninstall();
  bridge = undefined;
  vi.restoreAllMocks();
});

const config = () => ({
  llmConfig: { provider: 'openai' as const, baseUrl: '', model: 'gpt-4o' },
  providerConfigs: {
    openai: { baseUrl: 'https://api.example.test/v1/', apiKey: 'sk-open', model: 'gpt-4o' },
  },
  fallbacks: [],
});

function play(scripts: RelayScript[]) {
  const relay = relayBridge(scripts);
  bridge = relay.bridge;
  return relay;
}

// One fixed stream: CR LF and LF line ends, reasoning in both field names, multi-byte text,
// a comment, a junk line, an empty data line, [DONE], and an unfinished last line.
const FIXED_STREAM =
  'data: {"choices":[{"delta":{"reasoning_content":"想一想"}}]}\r\n\r\n' +
  'data: {"choices":[{"delta":{"content":"你好👋"}}]}\n\n' +
  ': keep-alive\n' +
  'data: not json\n' +
  'data:\n' +
  'data: {"choices":[{"delta":{"reasoning_content":null,"reasoning":"再想","content":"世界"}}]}\r\n' +
  '  data:{"choices":[{"delta":{"content":"!"}}]}  \r\n' +
  'data: {"choices":[{"delta":{"content":""}}]}\n' +
  'data: {"choices":[]}\n' +
  'data: [DONE]\n' +
  'data: {"choices":[{"delta":{"content":"never"}}]}';

const FIXED_ITEMS: ChatChunk[] = [
  { content: '', reasoning: '想一想', done: false },
  { content: '你好👋', done: false },
  { content: '', reasoning: '再想', done: false },
  { content: '世界', done: false },
  { content: '!', done: false },
  { content: '', done: true },
];

describe('event-stream parsing', () => {
  it('gives the same items however the stream is cut into two chunk events', async () => {
    for (let cut = 0; cut <= FIXED_STREAM.length; cut += 1) {
      play([{ chunks: [FIXED_STREAM.slice(0, cut), FIXED_STREAM.slice(cut)] }]);
      const result = await drain(
        createModelChat({ config }).chat([{ role: 'user', content: 'hi' }]),
      );
      expect(result, `cut at ${cut}`).toEqual({ items: FIXED_ITEMS });
      bridge!.uninstall();
    }
  });

  it('gives the same items for one chunk event per character', async () => {
    play([{ chunks: [...FIXED_STREAM] }]);
    expect(await drain(createModelChat({ config }).chat([]))).toEqual({ items: FIXED_ITEMS });
  });

  it('keeps a CR that ends one piece together with the LF of the next', () => {
    const lines = new LineBuffer();
    expect(lines.push('data: a\r')).toEqual([]);
    expect(lines.push('\ndata: b')).toEqual(['data: a']);
    expect(lines.pending).toBe('data: b');
  });

  it.each([
    [
      'reasoning before content',
      '{"choices":[{"delta":{"content":"c","reasoning_content":"r"}}]}',
      [
        { content: '', reasoning: 'r', done: false },
        { content: 'c', done: false },
      ],
    ],
    [
      'an empty reasoning text',
      '{"choices":[{"delta":{"reasoning_content":"","content":"c"}}]}',
      [{ content: 'c', done: false }],
    ],
    [
      'reasoning_content wins over reasoning',
      '{"choices":[{"delta":{"reasoning_content":"a","reasoning":"b"}}]}',
      [{ content: '', reasoning: 'a', done: false }],
    ],
    ['a non-text content', '{"choices":[{"delta":{"content":5}}]}', []],
    ['no delta', '{"choices":[{}]}', []],
    ['JSON null', 'null', []],
  ])('%s', (_name, payload, items) => {
    expect(chunksOfSseLine(`data: ${payload}`)).toEqual(items);
  });
});

describe('relay requests', () => {
  it('listens before invoking, sends the command fields and stops listening at the end', async () => {
    const relay = play([{ chunks: [sse({ content: 'ok' })] }]);
    const order: string[] = [];
    const listen = shellBridge().listen;
    const invoke = shellBridge().invoke;
    shellBridge().listen = (event, handler) => {
      order.push(`listen ${event.replace(/[0-9a-z]{8}$/, 'ID')}`);
      return listen(event, handler);
    };
    shellBridge().invoke = (cmd, args) => {
      order.push(`invoke ${cmd}`);
      return invoke(cmd, args);
    };
    const result = await drain(
      createModelChat({ config }).chat([{ role: 'user', content: 'q' }], 'be brief'),
    );
    expect(result.items.map((i) => i.content)).toEqual(['ok', '']);
    expect(order).toEqual([
      'listen llm-chunk-ID',
      'listen llm-done-ID',
      'listen llm-error-ID',
      'invoke llm_stream',
    ]);
    const [args] = relay.streams;
    expect(args.eventId).toMatch(/^[0-9a-z]{8}$/);
    expect(args).toEqual({
      url: 'https://api.example.test/v1/chat/completions',
      apiKey: 'sk-open',
      body: JSON.stringify({
        model: 'gpt-4o',
        messages: [
          { role: 'system', content: 'be brief' },
          { role: 'user', content: 'q' },
        ],
        stream: true,
      }),
      eventId: args.eventId,
      extraHeaders: null,
    });
    expect(relay.bridge.listening()).toEqual([]);
  });

  it('fails with the error event text and with a rejection of the command', async () => {
    play([{ chunks: [], end: { error: 'HTTP 500 Internal Server Error: boom' } }]);
    expect((await drain(createModelChat({ config }).chat([]))).error).toBe(
      'HTTP 500 Internal Server Error: boom',
    );
    bridge!.uninstall();
    play([{ reject: '远程请求必须使用 HTTPS；HTTP 仅允许本机回环地址' }]);
    expect((await drain(createModelChat({ config }).chat([]))).error).toBe(
      '远程请求必须使用 HTTPS；HTTP 仅允许本机回环地址',
    );
  });

  it('stops at once while waiting for an event, and stops listening', async () => {
    // The reader waits for an event while its hook on the stop signal is in place.
    const waiting = new Set<() => void>();
    const onStop = StopSignal.prototype.onStop;
    vi.spyOn(StopSignal.prototype, 'onStop').mockImplementation(function (
      this: StopSignal,
      hook: () => void,
    ) {
      const drop = onStop.call(this, hook);
      waiting.add(hook);
      return () => {
        waiting.delete(hook);
        drop();
      };
    });
    const relay = play([{ chunks: [sse({ content: 'first' })], end: 'hang' }]);
    const stream = createModelChat({ config }).chat([]);
    expect((await stream.next()).value).toEqual({ content: 'first', done: false });
    expect(waiting.size).toBe(0);
    const pending = stream.next();
    await vi.waitFor(() => expect(waiting.size).toBe(1), { timeout: 10_000 });
    await stream.return();
    expect(await pending).toEqual({ done: true, value: undefined });
    expect(relay.bridge.listening()).toEqual([]);
  });

  it('uses a fresh stream id for every request', async () => {
    const relay = play([{ chunks: [sse({ content: 'a' })] }]);
    const client = createModelChat({ config });
    await drain(client.chat([]));
    await drain(client.chat([]));
    expect(relay.streams[0].eventId).not.toBe(relay.streams[1].eventId);
  });
});
