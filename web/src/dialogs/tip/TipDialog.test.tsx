// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useLangStore } from '../../i18n/langStore';
import type { ChatChunk } from '../../services/model';
import { $, mount, resetSettings, unmount } from '../../testing/componentHost';
import { SupportStar } from './SupportStar';
import { TipDialog } from './TipDialog';
import { createTipStore, type TipStore } from './tipStore';

beforeEach(() => {
  vi.useFakeTimers();
  resetSettings();
});

afterEach(() => {
  unmount();
  vi.useRealTimers();
});

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

function dialogStore(
  createReply: unknown = { orderId: 'o1', qrCode: 'pay://o1', amount: '10.00' },
) {
  const asked: string[] = [];
  const store = createTipStore({
    orders: { create: async () => createReply, read: async () => ({ status: 'paid' }) },
    chat: (messages) => {
      asked.push(messages[0].content);
      return (async function* (): AsyncGenerator<ChatChunk> {
        yield { content: '一包辣条', done: false };
      })() as never;
    },
    random: Math.random,
    providersSetting: 'alipay',
  });
  return { store, asked };
}

function typeAmount(text: string) {
  const input = $<HTMLInputElement>('input[type=number]')!;
  act(() => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    setter.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

async function openDialog(store: TipStore) {
  mount(<TipDialog store={store} />);
  act(() => store.openDialog());
}

describe('tip dialog', () => {
  it('runs the caption rule on the numeric amount only, and fills the energy bar', async () => {
    const { store, asked } = dialogStore();
    await openDialog(store);
    expect($('.tip-caption-text')!.textContent).toBe('一杯快乐水');
    await advance(500);
    expect(asked).toEqual(['金额：10 元']);
    expect($('.tip-caption-text')!.textContent).toBe('一包辣条');
    typeAmount('10.0');
    await advance(1000);
    expect(asked).toHaveLength(1);
    expect($('.tip-energy-fill')!.style.width).toBe('5%');
    typeAmount('abc');
    expect($('.tip-caption-text')!.textContent).toBe('等待一个神奇数字');
    expect($('.tip-amount-field')!.classList.contains('tip-amount-invalid')).toBe(true);
    expect($<HTMLButtonElement>('.tip-submit')!.disabled).toBe(true);
    expect($('.tip-energy-fill')!.style.width).toBe('0%');
  });

  it('follows the language, and a reel makes its text the amount', async () => {
    const { store } = dialogStore();
    await openDialog(store);
    act(() => useLangStore.setState({ lang: 'en' }));
    expect($('#tip-title')!.textContent).toBe('Fuel the next idea');
    expect($('.tip-close')!.getAttribute('aria-label')).toBe('Close');
    const reel = $('.tip-reel')!;
    act(() => reel.click());
    expect(reel.classList.contains('tip-reel-chosen')).toBe(true);
    expect(reel.getAttribute('aria-label')).toBe(
      `Choose amount ${store.useStore.getState().luckyAmounts[0]} CNY`,
    );
  });

  it.each([
    // lang, title, close label, bracket caption, model question, order failure without a message
    ['zh', '为创作加点燃料', '关闭', '一杯快乐水', '金额：10 元', '创建支付订单失败'],
    [
      'en',
      'Fuel the next idea',
      'Close',
      'A cold drink',
      'Amount: CNY 10',
      'Failed to create payment order',
    ],
    // A hand-written value: English texts; the close label and the captions stay Chinese.
    [
      'fr',
      'Fuel the next idea',
      '关闭',
      '一杯快乐水',
      '金额：10 元',
      'Failed to create payment order',
    ],
  ])('in language %j', async (lang, title, close, caption, question, failed) => {
    act(() => useLangStore.setState({ lang }));
    const { store, asked } = dialogStore({ status: 'pending' });
    await openDialog(store);
    expect($('#tip-title')!.textContent).toBe(title);
    expect($('.tip-close')!.getAttribute('aria-label')).toBe(close);
    expect($('.tip-caption-text')!.textContent).toBe(caption);
    await advance(500);
    expect(asked).toEqual([question]);
    await act(async () => $('.tip-submit')!.click());
    expect($('.tip-error')!.textContent).toBe(failed);
  });

  it('shows the QR code of the order, then the paid panel, whose "完成" closes', async () => {
    const { store } = dialogStore();
    await openDialog(store);
    await act(async () => $('.tip-submit')!.click());
    expect($('.tip-qr-frame svg')).not.toBeNull();
    expect($('.tip-order-amount')!.textContent).toBe('¥10.00');
    expect($('.tip-order-note')!.textContent).toBe('请使用所选支付应用扫码，订单 10 分钟内有效');
    await advance(3000);
    expect($('.tip-paid-heading')!.textContent).toBe('支付成功');
    expect($('.tip-paid-thanks')!.textContent).toBe('感谢你的 ¥10.00 支持，这份能量已经收到！');
    act(() => $('.tip-paid-done')!.click());
    expect($('.tip-dialog')).toBeNull();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('does not close on Esc; closes on a press on the backdrop only', async () => {
    const { store } = dialogStore();
    await openDialog(store);
    act(() => {
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
      $('.tip-dialog')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    expect($('.tip-dialog')).not.toBeNull();
    act(() => $('.tip-overlay')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
    expect($('.tip-dialog')).toBeNull();
  });

  it('shows a QR text too long for any code as an empty frame, not a crash', async () => {
    const { store } = dialogStore({ orderId: 'o1', qrCode: 'x'.repeat(8000), amount: '10.00' });
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await openDialog(store);
    await act(async () => $('.tip-submit')!.click());
    quiet.mockRestore();
    expect($('.tip-qr-frame')).not.toBeNull();
    expect($('.tip-qr-frame svg')).toBeNull();
    expect($('.tip-order-amount')!.textContent).toBe('¥10.00');
  });
});

describe('flying star', () => {
  it('opens the dialog and hides the hint when caught; the next star follows a finished flight', () => {
    const onOpen = vi.fn();
    const hints: boolean[] = [];
    mount(
      <SupportStar
        onOpenTip={onOpen}
        onHintChange={(shown) => hints.push(shown)}
        random={() => 0.5}
      />,
    );
    const star = $('.support-star')!;
    expect(star.getAttribute('data-star')).toBe('0');
    expect(star.style.animationDelay).toBe('0.8s');
    act(() => star.click());
    expect(onOpen).toHaveBeenCalledTimes(1);
    expect($('.support-star-hint')).toBeNull();
    expect(hints).toEqual([true, false]);
    act(() => star.dispatchEvent(new Event('animationend', { bubbles: true })));
    const next = $('.support-star')!;
    expect(next.getAttribute('data-star')).toBe('1');
    expect(next.style.animationDelay).toBe(`${1.5 + 3.5 * 0.5}s`);
  });

  it.each([
    { drawing: 'software', still: true },
    { drawing: 'gpu', still: false },
  ])('on a web view that draws on the $drawing, still: $still', ({ drawing, still }) => {
    vi.stubGlobal('__QUORVEL_BRIDGE__', { invoke: vi.fn(), listen: vi.fn(), drawing });
    try {
      mount(<SupportStar onOpenTip={() => undefined} />);
      expect($('.support-star-layer')!.classList.contains('support-star-still')).toBe(still);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('stands still under reduced motion', () => {
    const matchMedia = vi.fn(() => ({
      matches: true,
      addEventListener: vi.fn(),
      removeEventListener: vi.fn(),
    }));
    vi.stubGlobal('matchMedia', matchMedia);
    try {
      mount(<SupportStar onOpenTip={() => undefined} />);
      expect($('.support-star-layer')!.classList.contains('support-star-still')).toBe(true);
      expect($('.support-star')!.getAttribute('style')).toBeNull();
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
