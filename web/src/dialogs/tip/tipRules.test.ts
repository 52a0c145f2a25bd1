import { describe, expect, it } from 'vitest';
import {
  amountValid,
  bracketCaption,
  captionPrompt,
  cleanCaption,
  drawLuckyAmounts,
  energyPercent,
  offeredProviders,
  orderAmountText,
  readOrder,
  specialCaption,
} from './tipRules';

describe('amount validity and the sent amount', () => {
  it.each([
    ['', false],
    ['   ', false],
    ['0.005', false],
    ['200.01', false],
    ['abc', false],
    ['Infinity', false],
    ['0.01', true],
    ['200', true],
    ['10', true],
  ])('"%s" is valid: %s', (text, valid) => {
    expect(amountValid(text)).toBe(valid);
  });

  it.each([
    ['10', '10.00'],
    ['0.014', '0.01'],
    ['12.345', '12.35'],
    ['199.999', '200.00'],
  ])('"%s" is sent as %s', (text, sent) => {
    expect(orderAmountText(text)).toBe(sent);
  });

  it.each([
    ['200', 100],
    ['0.01', 3],
    ['50', 25],
    ['abc', 0],
  ])('energy of "%s" fills %s %%', (text, percent) => {
    expect(energyPercent(text)).toBe(percent);
  });
});

describe('lucky amounts', () => {
  /** A random source that yields the draws n (5..1990) in turn. */
  const drawing = (...draws: number[]) => {
    let i = 0;
    return () => (draws[i++] - 5 + 0.5) / 1986;
  };

  it('writes tenths with one decimal or none and keeps the order drawn', () => {
    expect(drawLuckyAmounts(drawing(50, 118, 1990, 5, 333, 1000))).toEqual([
      '5',
      '11.8',
      '199',
      '0.5',
      '33.3',
      '100',
    ]);
  });

  it('draws again until six different numbers are held', () => {
    expect(drawLuckyAmounts(drawing(50, 50, 118, 50, 60, 70, 80, 90))).toEqual([
      '5',
      '11.8',
      '6',
      '7',
      '8',
      '9',
    ]);
  });

  it('stays within 0.5 and 199 for the ends of the random range', () => {
    const ends = [0, 0.9999999, 0.5, 0.25, 0.75, 0.1];
    let i = 0;
    const amounts = drawLuckyAmounts(() => ends[i++]).map(Number);
    expect(Math.min(...amounts)).toBe(0.5);
    expect(Math.max(...amounts)).toBe(199);
  });
});

describe('captions', () => {
  it.each([
    [11.8, 'zh', '要要发'],
    [Number('11.80'), 'en', 'Lucky 118'],
    [9.9, 'zh', '一杯瑞幸'],
    [35, 'en', 'A grande Starbucks Frappuccino'],
    [35.01, 'en', null],
  ] as const)('special caption of %s (%s): %s', (amount, lang, caption) => {
    expect(specialCaption(amount, lang)).toBe(caption);
  });

  it.each([
    [0.01, '一根加料烤肠'],
    [4.99, '一根加料烤肠'],
    [5, '一杯快乐水'],
    [15, '一顿豪华早餐'],
    [30, '一张周末电影票'],
    [60, '一本睡前读物'],
    [119.99, '一本睡前读物'],
    [120, '一顿双人小火锅'],
    [200, '一顿双人小火锅'],
  ])('bracket caption of %s', (amount, caption) => {
    expect(bracketCaption(amount, 'zh')).toBe(caption);
  });

  it('asks with the amount in its shortest form', () => {
    expect(captionPrompt(Number('10.0'), 'zh').user).toBe('金额：10 元');
    expect(captionPrompt(12.5, 'en').user).toBe('Amount: CNY 12.5');
    expect(captionPrompt(0.01, 'en').user).toBe('Amount: CNY 0.01');
    expect(captionPrompt(1, 'en').system).toContain(
      'No explanation, quotes, currency, or "can buy".',
    );
  });

  it.each([
    ['“一碗热汤面！”', '一碗热汤面'],
    ['“第一行”\n“第二行”', '第一行”'],
    ['<think>想一想\n很久</think>\n  **一份炸鸡。。** ', '一份炸鸡'],
    ['<THINK>x</Think>A slice of pizza!.', 'A slice of pizza'],
    ['line one\r\nline two', 'line one'],
    ['> `"\'‘’', ''],
    ['一'.repeat(40), '一'.repeat(36)],
  ])('cleans %j to %j', (answer, caption) => {
    expect(cleanCaption(answer)).toBe(caption);
  });
});

describe('providers and order replies', () => {
  it.each([
    ['alipay', ['alipay']],
    ['wechat, alipay', ['alipay', 'wechat']],
    [' wechat ', ['wechat']],
    ['paypal', ['alipay']],
    ['', ['alipay']],
  ])('setting "%s" offers %j', (setting, ids) => {
    expect(offeredProviders(setting).map((p) => p.id)).toEqual(ids);
  });

  it.each([
    [
      { orderId: 'o1', qrCode: 'pay://o1', amount: '10.00' },
      { orderId: 'o1', qrCode: 'pay://o1', amount: '10.00' },
    ],
    [
      { orderId: 'o1', qrCode: 'q', amount: 10 },
      { orderId: 'o1', qrCode: 'q', amount: '10' },
    ],
    [
      { orderId: 'o1', qrCode: 'q' },
      { orderId: 'o1', qrCode: 'q', amount: '' },
    ],
    [{ orderId: 'o1' }, null],
    [{ orderId: 7, qrCode: 'q' }, null],
    [null, null],
    ['text', null],
    [[{ orderId: 'o1', qrCode: 'q' }], null],
  ])('reads %j as %j', (reply, order) => {
    expect(readOrder(reply)).toEqual(order);
  });
});
