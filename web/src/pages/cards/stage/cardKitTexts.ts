// Texts of the card stage and the colour-theme gallery, Chinese and English.
import type { Lang } from '../../../i18n/langStore';

const zh = {
  viewMode: '卡片浏览模式',
  carousel: '轮播',
  grid: '平铺',
  previousCard: '上一张',
  nextCard: '下一张',
  waiting: '等待生成',
  familyTheme: '跟随版式（默认）',
  customColors: '自定义配色',
  selectColors: (name: string) => `选择${name}配色`,
  previousColors: '上一个配色',
  nextColors: '下一个配色',
  gallery: '主题配色画廊，使用左右方向键切换',
  jump: '快速跳转主题配色',
  groupCard: '卡片主题',
  groupBase: '基础主题',
  groupImage: '意象主题',
};

export type CardKitTexts = typeof zh;

const en: CardKitTexts = {
  viewMode: 'Card view mode',
  carousel: 'Carousel',
  grid: 'Grid',
  previousCard: 'Previous card',
  nextCard: 'Next card',
  waiting: 'Waiting to generate',
  familyTheme: 'Follow layout (default)',
  customColors: 'Custom colors',
  selectColors: (name) => `Select ${name} colors`,
  previousColors: 'Previous colors',
  nextColors: 'Next colors',
  gallery: 'Color theme gallery; use arrow keys to navigate',
  jump: 'Jump to color theme',
  groupCard: 'Card themes',
  groupBase: 'Base themes',
  groupImage: 'Imagery themes',
};

export function cardKitTexts(lang: Lang): CardKitTexts {
  return lang === 'zh' ? zh : en;
}
