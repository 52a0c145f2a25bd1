import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ChatChunk, ChatMessage } from '../../services/model';
import { CAPTION_DELAY_MS, createTipStore, POLL_INTERVAL_MS, type TipDeps } from './tipStore';

/** A promise with its resolve and reject at hand. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

interface Harness {
  store: ReturnType<typeof createTipStore>;
  created: { provider: string; amount: string }[];
  reads: { orderId: string; answer: ReturnType<typeof deferred<unknown>> }[];
  createAnswers: ReturnType<typeof deferred<unknown>>[];
  chats: {
    messages: ChatMessage[];
    system?: string;
    answer: ReturnType<typeof deferred<string>>;
  }[];
}

function harness(overrides: Partial<TipDeps> = {}): Harness {
  const h = { created: [], reads: [], createAnswers: [], chats: [] } as unknown as Harness;
  h.store = createTipStore({
    orders: {
      create: (provider, amount) => {
        h.created.push({ provider, amount });
        const answer = deferred<unknown>();
        h.createAnswers.push(answer);
        return answer.promise;
      },
      read: (orderId) => {
        const answer = deferred<unknown>();
        h.reads.push({ orderId, answer });
        return answer.promise;
      },
    },
    chat: (messages, system) => {
      const answer = deferred<string>();
      h.chats.push({ messages, system, answer });
      return (async function* (): AsyncGenerator<ChatChunk> {
        yield { content: await answer.promise, done: false };
      })() as never;
    },
    random: Math.random,
    providersSetting: 'alipay',
    ...overrides,
  });
  return h;
}

const flush = () => vi.advanceTimersByTimeAsync(0);

async function openWithOrder(h: Harness, orderId = 'order_1') {
  h.store.openDialog();
  const submitted = h.store.submit('zh');
  h.createAnswers.at(-1)!.resolve({ orderId, qrCode: `pay://${orderId}`, amount: '10.00' });
  await submitted;
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('status polling', () => {
  it('reads every 3 s from 3 s after the order appeared, and stops on "paid"', async () => {
    const h = harness();
    await openWithOrder(h);
    expect(h.created).toEqual([{ provider: 'alipay', amount: '10.00' }]);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS - 1);
    expect(h.reads).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.reads.map((r) => r.orderId)).toEqual(['order_1']);
    h.reads[0].answer.resolve({ status: 'pending' });
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(h.reads).toHaveLength(2);
    h.reads[1].answer.resolve({ status: 'paid' });
    await flush();
    expect(h.store.useStore.getState().status).toBe('paid');
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 5);
    expect(h.reads).toHaveLength(2);
    expect(vi.getTimerCount()).toBe(0);
  });

  it.each([
    ['closed', { status: 'closed' }],
    ['failed', { status: 'failed' }],
    ['a reply without status', { paid: true }],
    ['a reply that is no object', 'oops'],
  ])('stops on %s and keeps the order', async (_name, reply) => {
    const h = harness();
    await openWithOrder(h);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    h.reads[0].answer.resolve(reply);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 3);
    expect(h.reads).toHaveLength(1);
    expect(h.store.useStore.getState().order?.orderId).toBe('order_1');
    expect(vi.getTimerCount()).toBe(0);
  });

  it('ignores a failed read and reads again at the next tick', async () => {
    const h = harness();
    await openWithOrder(h);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    h.reads[0].answer.reject('支付服务 HTTP 502 Bad Gateway: down');
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(h.reads).toHaveLength(2);
    expect(h.store.useStore.getState()).toMatchObject({ status: 'pending', error: '' });
  });

  it('stops when the dialog closes, and a late reply changes nothing', async () => {
    const h = harness();
    await openWithOrder(h);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    h.store.closeDialog();
    expect(vi.getTimerCount()).toBe(0);
    h.reads[0].answer.resolve({ status: 'paid' });
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 3);
    expect(h.reads).toHaveLength(1);
    expect(h.store.useStore.getState()).toMatchObject({
      open: false,
      order: null,
      status: 'pending',
      creating: false,
    });
  });

  it('drops a slow read of an old order once a new order is shown', async () => {
    const h = harness();
    await openWithOrder(h, 'old');
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    const submitted = h.store.submit('zh');
    h.createAnswers[1].resolve({ orderId: 'new', qrCode: 'pay://new', amount: '10.00' });
    await submitted;
    h.reads[0].answer.resolve({ status: 'closed' });
    await flush();
    expect(h.store.useStore.getState()).toMatchObject({
      order: { orderId: 'new' },
      status: 'pending',
    });
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(h.reads.map((r) => r.orderId)).toEqual(['old', 'new']);
  });

  it('stops when the amount or the provider changes, and goes on when either is set to itself', async () => {
    for (const { change, keeps } of [
      { change: (h: Harness) => h.store.setAmountText('20'), keeps: false },
      { change: (h: Harness) => h.store.setProvider('wechat'), keeps: false },
      { change: (h: Harness) => h.store.setAmountText('10'), keeps: true },
      { change: (h: Harness) => h.store.setProvider('alipay'), keeps: true },
    ]) {
      const h = harness({ providersSetting: 'alipay,wechat' });
      await openWithOrder(h);
      const order = h.store.useStore.getState().order;
      change(h);
      expect(h.store.useStore.getState().order).toBe(keeps ? order : null);
      await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 2);
      expect(h.reads).toHaveLength(keeps ? 2 : 0);
    }
  });
});

describe('creating an order', () => {
  it('refuses an invalid amount without sending', async () => {
    const h = harness();
    h.store.openDialog();
    h.store.setAmountText('200.01');
    await h.store.submit('en');
    expect(h.created).toEqual([]);
    expect(h.store.useStore.getState().error).toBe('Enter an amount from CNY 0.01 to 200');
  });

  it.each([
    [
      'a rejection text, unchanged',
      (d: ReturnType<typeof deferred<unknown>>) =>
        d.reject('支付服务 HTTP 500 Internal Server Error: X'),
      '支付服务 HTTP 500 Internal Server Error: X',
    ],
    [
      'an error, by its message',
      (d: ReturnType<typeof deferred<unknown>>) => d.reject(new Error('Failed to fetch')),
      'Failed to fetch',
    ],
    [
      'an empty rejection',
      (d: ReturnType<typeof deferred<unknown>>) => d.reject(''),
      '创建支付订单失败',
    ],
    [
      'a reply without an order id',
      (d: ReturnType<typeof deferred<unknown>>) => d.resolve({ qrCode: 'q' }),
      '创建支付订单失败',
    ],
    [
      'a null reply',
      (d: ReturnType<typeof deferred<unknown>>) => d.resolve(null),
      '创建支付订单失败',
    ],
  ])('shows %s', async (_name, answer, message) => {
    const h = harness();
    h.store.openDialog();
    const submitted = h.store.submit('zh');
    expect(h.store.useStore.getState().creating).toBe(true);
    answer(h.createAnswers[0]);
    await submitted;
    expect(h.store.useStore.getState()).toMatchObject({
      error: message,
      order: null,
      creating: false,
    });
    expect(vi.getTimerCount()).toBe(0);
  });

  it('drops an answer that arrives after closing or an amount change', async () => {
    for (const change of [
      (h: Harness) => h.store.closeDialog(),
      (h: Harness) => h.store.setAmountText('12'),
    ]) {
      const h = harness();
      h.store.openDialog();
      const submitted = h.store.submit('zh');
      change(h);
      h.createAnswers[0].resolve({ orderId: 'late', qrCode: 'q', amount: '10.00' });
      await submitted;
      expect(h.store.useStore.getState()).toMatchObject({ order: null, creating: false });
      await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 2);
      expect(h.reads).toHaveLength(0);
    }
  });

  it('keeps the amount, lucky amounts and provider over closing and opening; opening empties the error', async () => {
    const h = harness();
    h.store.openDialog();
    h.store.setAmountText('66');
    const lucky = h.store.useStore.getState().luckyAmounts;
    const submitted = h.store.submit('zh');
    h.createAnswers[0].reject('连接失败: refused');
    await submitted;
    h.store.closeDialog();
    h.store.useStore.setState({ error: 'left over' });
    h.store.openDialog();
    expect(h.store.useStore.getState()).toMatchObject({
      amountText: '66',
      luckyAmounts: lucky,
      provider: 'alipay',
      error: '',
      order: null,
    });
  });
});

describe('lever', () => {
  it('spins for 620 ms, ignores pulls meanwhile and leaves the amount text', async () => {
    let n = 0;
    const h = harness({ random: () => ((n++ % 1986) + 0.5) / 1986 });
    const first = h.store.useStore.getState().luckyAmounts;
    h.store.pullLever();
    h.store.pullLever();
    expect(h.store.useStore.getState().spinning).toBe(true);
    await vi.advanceTimersByTimeAsync(619);
    expect(h.store.useStore.getState().luckyAmounts).toEqual(first);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.store.useStore.getState()).toMatchObject({ spinning: false, amountText: '10' });
    expect(h.store.useStore.getState().luckyAmounts).not.toEqual(first);
    expect(n).toBe(12);
  });
});

describe('caption rule', () => {
  const run = (h: Harness, lang: 'zh' | 'en' = 'zh') => h.store.runCaption(lang);

  it('shows the bracket caption at once and the model line 500 ms later', async () => {
    const h = harness();
    h.store.openDialog();
    run(h);
    expect(h.store.useStore.getState()).toMatchObject({
      caption: '一杯快乐水',
      captionLoading: true,
    });
    await vi.advanceTimersByTimeAsync(CAPTION_DELAY_MS - 1);
    expect(h.chats).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.chats[0].messages).toEqual([{ role: 'user', content: '金额：10 元' }]);
    expect(h.chats[0].system).toMatch(/^你是一个有趣/);
    h.chats[0].answer.resolve('“一包辣条！”');
    await flush();
    expect(h.store.useStore.getState()).toMatchObject({
      caption: '一包辣条',
      captionLoading: false,
    });
  });

  it('makes one request for three fast changes, for the last amount', async () => {
    const h = harness();
    h.store.openDialog();
    for (const amount of ['1', '12', '123']) {
      h.store.setAmountText(amount);
      run(h, 'en');
      await vi.advanceTimersByTimeAsync(200);
    }
    await vi.advanceTimersByTimeAsync(CAPTION_DELAY_MS);
    expect(h.chats.map((c) => c.messages[0].content)).toEqual(['Amount: CNY 123']);
  });

  it('drops the answer of an earlier run', async () => {
    const h = harness();
    h.store.openDialog();
    run(h);
    await vi.advanceTimersByTimeAsync(CAPTION_DELAY_MS);
    h.store.setAmountText('50');
    run(h);
    h.chats[0].answer.resolve('旧的回答');
    await flush();
    expect(h.store.useStore.getState()).toMatchObject({
      caption: '一张周末电影票',
      captionLoading: true,
    });
  });

  it.each([
    ['a special amount', '11.80', '要要发'],
    ['an invalid amount', '0.005', '等待一个神奇数字'],
  ])('asks no model for %s', async (_name, amount, caption) => {
    const h = harness();
    h.store.openDialog();
    h.store.setAmountText(amount);
    run(h);
    await vi.advanceTimersByTimeAsync(CAPTION_DELAY_MS * 2);
    expect(h.chats).toHaveLength(0);
    expect(h.store.useStore.getState()).toMatchObject({ caption, captionLoading: false });
  });

  it.each([
    ['fails', (h: Harness) => h.chats[0].answer.reject(new Error('所有模型均不可用'))],
    ['answers nothing usable', (h: Harness) => h.chats[0].answer.resolve('  ** “” **  ')],
  ])('keeps the bracket caption when the model %s', async (_name, answer) => {
    const h = harness();
    h.store.openDialog();
    run(h);
    await vi.advanceTimersByTimeAsync(CAPTION_DELAY_MS);
    answer(h);
    await flush();
    expect(h.store.useStore.getState()).toMatchObject({
      caption: '一杯快乐水',
      captionLoading: false,
    });
  });

  it('closing cancels the timer and drops a request under way', async () => {
    const h = harness();
    h.store.openDialog();
    run(h);
    h.store.closeDialog();
    await vi.advanceTimersByTimeAsync(CAPTION_DELAY_MS * 2);
    expect(h.chats).toHaveLength(0);
    expect(vi.getTimerCount()).toBe(0);

    h.store.openDialog();
    run(h);
    await vi.advanceTimersByTimeAsync(CAPTION_DELAY_MS);
    h.store.closeDialog();
    h.chats[0].answer.resolve('迟到的回答');
    await flush();
    expect(h.store.useStore.getState()).toMatchObject({
      caption: '一杯快乐水',
      captionLoading: false,
    });
  });
});
