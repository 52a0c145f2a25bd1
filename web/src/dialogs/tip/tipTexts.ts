// The tip dialog's texts in both languages.
import type { TipLang } from './tipRules';

export interface TipTexts {
  title: string;
  subtitle: string;
  amountHeading: string;
  rangeNote: string;
  slotTitle: string;
  reelLabel: (amount: string) => string;
  leverLabel: string;
  leverTip: string;
  slotCaption: string;
  fullPower: string;
  customHintBold: string;
  customHint: string;
  amountFieldLabel: string;
  submit: string;
  invalidAmount: string;
  createFailed: string;
  orderValid: string;
  orderClosed: string;
  paidHeading: string;
  paidThanks: (amount: string) => string;
  paidDone: string;
  footer: string;
}

export const tipTexts: Record<TipLang, TipTexts> = {
  zh: {
    title: '为创作加点燃料',
    subtitle: '每一份支持，都会变成下一次更新的动力。',
    amountHeading: '选择打赏金额',
    rangeNote: '支持 0.01–200 元任意金额',
    slotTitle: '幸运金额机',
    reelLabel: (amount) => `选择金额 ${amount} CNY`,
    leverLabel: '拉下手柄，随机生成六个金额',
    leverTip: '拉一下，试试手气',
    slotCaption: '拉下手柄，随机生成 0.5–199 元幸运金额',
    fullPower: '满格动力',
    customHintBold: '没摇到心仪金额？',
    customHint: '在这里手动输入你想打赏的金额',
    amountFieldLabel: '自定义打赏金额',
    submit: '打赏',
    invalidAmount: '请输入 0.01 至 200 元之间的金额',
    createFailed: '创建支付订单失败',
    orderValid: '请使用所选支付应用扫码，订单 10 分钟内有效',
    orderClosed: '订单已关闭，请重新生成',
    paidHeading: '支付成功',
    paidThanks: (amount) => `感谢你的 ¥${amount} 支持，这份能量已经收到！`,
    paidDone: '完成',
    footer: '谢谢你，让独立创作走得更远',
  },
  en: {
    title: 'Fuel the next idea',
    subtitle: 'Every contribution powers the next release.',
    amountHeading: 'Choose an amount',
    rangeNote: 'Any amount from CNY 0.01–200',
    slotTitle: 'LUCKY AMOUNT',
    reelLabel: (amount) => `Choose amount ${amount} CNY`,
    leverLabel: 'Pull lever for six random amounts',
    leverTip: 'Pull for lucky amounts',
    slotCaption: 'Pull for six lucky amounts from CNY 0.5–199',
    fullPower: 'Full power',
    customHintBold: 'Want another amount?',
    customHint: 'Enter your preferred contribution here',
    amountFieldLabel: 'Custom contribution amount',
    submit: 'Tip',
    invalidAmount: 'Enter an amount from CNY 0.01 to 200',
    createFailed: 'Failed to create payment order',
    orderValid: 'Scan with the selected payment app. Valid for 10 minutes.',
    orderClosed: 'Order closed. Create a new one.',
    paidHeading: 'Payment received',
    paidThanks: (amount) => `Thank you for your CNY ${amount} contribution!`,
    paidDone: 'Done',
    footer: 'Thank you for supporting independent creation',
  },
};

/** The dialog's texts: Chinese for "zh", English for any other value. */
export function tipTextLang(lang: string): TipLang {
  return lang === 'zh' ? 'zh' : 'en';
}

/** The amount captions and the model caption's prompt: English for "en", Chinese otherwise. */
export function captionLang(lang: string): TipLang {
  return lang === 'en' ? 'en' : 'zh';
}
