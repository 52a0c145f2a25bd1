// The tip dialog's pure rules: providers, lucky amounts, amount validity, captions and the
// order's reply shapes.
import { stripThinkBlocks } from '../../services/replyCleaners';

export type TipLang = 'zh' | 'en';

export interface PaymentProvider {
  id: 'alipay' | 'wechat';
  badge: string;
  label: string;
  colour: string;
}

export const PAYMENT_PROVIDERS: readonly PaymentProvider[] = [
  { id: 'alipay', badge: '支', label: '支付宝', colour: '#1677ff' },
  { id: 'wechat', badge: '微', label: '微信支付', colour: '#07c160' },
];

/** The rows of the provider table that `setting` lists, in table order; the first row when none. */
export function offeredProviders(setting: string): PaymentProvider[] {
  const ids = setting.split(',').map((id) => id.trim());
  const rows = PAYMENT_PROVIDERS.filter((row) => ids.includes(row.id));
  return rows.length > 0 ? rows : [PAYMENT_PROVIDERS[0]];
}

export const MIN_AMOUNT = 0.01;
export const MAX_AMOUNT = 200;

/** The amount text read as a number; a blank text reads as 0. */
export function amountNumber(text: string): number {
  return text.trim() === '' ? 0 : Number(text);
}

export function amountValid(text: string): boolean {
  const n = amountNumber(text);
  return Number.isFinite(n) && n >= MIN_AMOUNT && n <= MAX_AMOUNT;
}

/** The amount rounded to two decimals and written with exactly two (10 -> "10.00"). */
export function orderAmountText(text: string): string {
  return (Math.round(amountNumber(text) * 100) / 100).toFixed(2);
}

/** Filled share of the energy bar, in per cent of the track. */
export function energyPercent(text: string): number {
  return amountValid(text) ? Math.max(3, amountNumber(text) / 2) : 0;
}

export const LUCKY_COUNT = 6;
export const SPIN_MS = 620;

/** Six different whole numbers from 5 to 1990, each written as a tenth (50 -> "5", 118 -> "11.8"). */
export function drawLuckyAmounts(random: () => number = Math.random): string[] {
  const drawn: number[] = [];
  while (drawn.length < LUCKY_COUNT) {
    const n = 5 + Math.floor(random() * 1986);
    if (!drawn.includes(n)) drawn.push(n);
  }
  return drawn.map((n) => (n % 10 === 0 ? String(n / 10) : (n / 10).toFixed(1)));
}

type Pair = Record<TipLang, string>;

export const WAITING_CAPTION: Pair = { zh: '等待一个神奇数字', en: 'Waiting for a magic number' };

const SPECIAL_CAPTIONS: { amount: number; text: Pair }[] = [
  { amount: 11.8, text: { zh: '要要发', en: 'Lucky 118' } },
  { amount: 9.9, text: { zh: '一杯瑞幸', en: 'A Luckin coffee' } },
  { amount: 35, text: { zh: '一杯星巴克大杯星冰乐', en: 'A grande Starbucks Frappuccino' } },
];

const BRACKETS: { below: number; text: Pair }[] = [
  { below: 5, text: { zh: '一根加料烤肠', en: 'An extra topping' } },
  { below: 15, text: { zh: '一杯快乐水', en: 'A cold drink' } },
  { below: 30, text: { zh: '一顿豪华早餐', en: 'A hearty breakfast' } },
  { below: 60, text: { zh: '一张周末电影票', en: 'A movie ticket' } },
  { below: 120, text: { zh: '一本睡前读物', en: 'A paperback for the weekend' } },
  { below: Infinity, text: { zh: '一顿双人小火锅', en: 'A small feast for two' } },
];

export function specialCaption(amount: number, lang: TipLang): string | null {
  return SPECIAL_CAPTIONS.find((s) => s.amount === amount)?.text[lang] ?? null;
}

export function bracketCaption(amount: number, lang: TipLang): string {
  return (BRACKETS.find((b) => amount < b.below) ?? BRACKETS[BRACKETS.length - 1]).text[lang];
}

const CAPTION_SYSTEM: Pair = {
  zh: '你是一个有趣且了解中国日常消费价格的文案高手。根据金额给出一个价格大致相当的具体物品、食物、体验或数字梗。只输出一句不超过18个汉字的结果，不解释，不加引号，不提“元”或“可以买”。避免每次都写咖啡。',
  en: 'Write a playful real-world equivalent for a CNY amount. Output one concrete item, food, experience, or number pun under 8 words. No explanation, quotes, currency, or "can buy". Do not default to coffee.',
};

/** The user message and system prompt of the model caption; the amount in its shortest form. */
export function captionPrompt(amount: number, lang: TipLang): { user: string; system: string } {
  const shown = String(amount);
  return {
    user: lang === 'zh' ? `金额：${shown} 元` : `Amount: CNY ${shown}`,
    system: CAPTION_SYSTEM[lang],
  };
}

export const CAPTION_MAX_LENGTH = 36;
const CAPTION_EDGES = /^[\s*#>`"'“”‘’]+|[\s*#>`"'“”‘’]+$/g;

/** One line of a model answer: think blocks out, ends trimmed, first line, no final stops, 36 units. */
export function cleanCaption(answer: string): string {
  const trimmed = stripThinkBlocks(answer).replace(CAPTION_EDGES, '');
  const firstLine = trimmed.split('\n')[0].replace(/\r$/, '');
  return firstLine.replace(/[。.!！]+$/, '').slice(0, CAPTION_MAX_LENGTH);
}

/** The order as the dialog reads it from a create reply. */
export interface TipOrder {
  orderId: string;
  qrCode: string;
  amount: string;
}

/** A create reply the dialog can show, or null: it needs text `orderId` and `qrCode`. */
export function readOrder(reply: unknown): TipOrder | null {
  if (typeof reply !== 'object' || reply === null || Array.isArray(reply)) return null;
  const { orderId, qrCode, amount } = reply as Record<string, unknown>;
  if (typeof orderId !== 'string' || typeof qrCode !== 'string') return null;
  const shown = typeof amount === 'string' || typeof amount === 'number' ? String(amount) : '';
  return { orderId, qrCode, amount: shown };
}

/** The `status` of a status reply (undefined when the reply has none). */
export function readStatus(reply: unknown): unknown {
  if (typeof reply !== 'object' || reply === null) return undefined;
  return (reply as Record<string, unknown>).status;
}

/** The form the payment commands accept for an order id: 1 to 128 of [A-Za-z0-9_-]. */
export function orderIdHasCommandForm(orderId: string): boolean {
  return /^[A-Za-z0-9_-]{1,128}$/.test(orderId);
}
