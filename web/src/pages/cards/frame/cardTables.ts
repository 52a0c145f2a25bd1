// Card records and the tables every card drawing rests on: canvas presets, card styles, visual
// layouts, card colour themes and image modes.

/** Four colours; "#RRGGBB" for every built-in palette, anything a user typed for `custom`. */
export interface CardPalette {
  background: string;
  foreground: string;
  accent: string;
  muted: string;
}

export interface CardSection {
  heading: string;
  body: string;
}

export interface CardCopy {
  title: string;
  subtitle: string;
  sections: CardSection[];
  footer: string;
}

export type ImageMode = 'floating' | 'background' | 'parchment' | 'end';

export interface CardImage {
  src: string;
  originalSrc?: string;
  name?: string;
  mode: ImageMode;
  opacity: number;
  size: number;
  x?: number;
  y?: number;
}

/** The inputs of a drawing besides the copy and the image (names as in the layout presets). */
export interface CardSettings {
  cardStyle: string;
  emphasisMode: string;
  themeId: string;
  customPalette: CardPalette;
  width: number;
  height: number;
  titleFont: number;
  bodyFont: number;
  hasFooter: boolean;
}

export interface CanvasPreset {
  id: string;
  label: string;
  use: string;
  width: number;
  height: number;
}

export const canvasPresets: readonly CanvasPreset[] = [
  { id: 'square', label: '方形 1:1', use: '通用配图', width: 1080, height: 1080 },
  { id: 'portrait-3-4', label: '竖版 3:4', use: '小红书配图', width: 1080, height: 1440 },
  { id: 'portrait-4-5', label: '竖版 4:5', use: '社交媒体', width: 1080, height: 1350 },
  { id: 'story-9-16', label: '竖屏 9:16', use: '故事 / 海报', width: 1080, height: 1920 },
  { id: 'landscape-16-9', label: '横版 16:9', use: '封面 / 视频', width: 1920, height: 1080 },
];

export interface CardStyle {
  id: string;
  name: string;
  nameEn: string;
  palette: CardPalette;
  fontFamily: string;
  padding: number;
}

const palette = (background: string, foreground: string, accent: string, muted: string) => ({
  background,
  foreground,
  accent,
  muted,
});

export const cardStyles: readonly CardStyle[] = [
  {
    id: 'editorial',
    name: '现代简洁',
    nameEn: 'Modern Minimal',
    palette: palette('#11191D', '#F4F1E8', '#42D39A', '#AAB7B4'),
    fontFamily: '"Segoe UI", "Microsoft YaHei", sans-serif',
    padding: 84,
  },
  {
    id: 'swiss',
    name: '欧式简洁',
    nameEn: 'European Minimal',
    palette: palette('#F2F0E9', '#111718', '#E5442E', '#596263'),
    fontFamily: 'Arial, "Microsoft YaHei", sans-serif',
    padding: 76,
  },
  {
    id: 'chinese',
    name: '中式古典',
    nameEn: 'Chinese',
    palette: palette('#F2E6CC', '#332820', '#A7352D', '#75685C'),
    fontFamily: '"STKaiti", "KaiTi", "Songti SC", serif',
    padding: 88,
  },
  {
    id: 'bauhaus',
    name: '包豪斯',
    nameEn: 'Bauhaus',
    palette: palette('#F4E9CE', '#171717', '#D43D2F', '#3C4F66'),
    fontFamily: 'Arial, "Microsoft YaHei", sans-serif',
    padding: 70,
  },
  {
    id: 'wabi',
    name: '日式侘寂',
    nameEn: 'Wabi-sabi',
    palette: palette('#D9D2C2', '#34342F', '#727A62', '#777267'),
    fontFamily: '"Yu Mincho", "Noto Serif CJK SC", "Songti SC", serif',
    padding: 96,
  },
  {
    id: 'cyber',
    name: '赛博朋克',
    nameEn: 'Cyberpunk',
    palette: palette('#080B14', '#E7F9FF', '#00E5FF', '#FF4FD8'),
    fontFamily: 'Consolas, "Microsoft YaHei", monospace',
    padding: 68,
  },
  {
    id: 'impressionist',
    name: '印象派',
    nameEn: 'Impressionist',
    palette: palette('#E9E2D3', '#293B55', '#D56767', '#6C6682'),
    fontFamily: 'Georgia, "Songti SC", serif',
    padding: 86,
  },
];

/** The style of an id; an id that is not in the table is drawn as `editorial`. */
export function cardStyleOf(id: string): CardStyle {
  return cardStyles.find((style) => style.id === id) ?? cardStyles[0];
}

export interface VisualLayout {
  id: string;
  name: string;
  nameEn: string;
}

export const visualLayouts: readonly VisualLayout[] = [
  { id: 'default', name: '经典编排', nameEn: 'Classic' },
  { id: 'numbers', name: '巨数海报', nameEn: 'Mega metric' },
  { id: 'quote', name: '宣言版式', nameEn: 'Manifesto' },
  { id: 'chips', name: '杂志分屏', nameEn: 'Editorial split' },
  { id: 'contrast', name: '粗野主义', nameEn: 'Brutalist' },
];

/** The only styles that take a layout other than `default`. */
export const layoutStyles: ReadonlySet<string> = new Set(['editorial', 'swiss']);

export interface CardTheme {
  id: string;
  name: string;
  palette: CardPalette;
}

export const cardThemes: readonly CardTheme[] = [
  {
    id: 'card-midnight-amber',
    name: '琥珀',
    palette: palette('#17202A', '#FFF8E7', '#F2B84B', '#B8C2C8'),
  },
  {
    id: 'card-cobalt-paper',
    name: '钴蓝',
    palette: palette('#F3F6F8', '#152238', '#1769AA', '#526577'),
  },
  {
    id: 'card-coral-ink',
    name: '珊瑚',
    palette: palette('#231F20', '#FFF5EF', '#F06C5B', '#C8B8B1'),
  },
];

export const FAMILY_THEME_ID = 'family-default';
export const CUSTOM_THEME_ID = 'custom';

export const imageModes: readonly { value: ImageMode; label: string }[] = [
  { value: 'floating', label: '悬浮配图' },
  { value: 'background', label: '半透明背景' },
  { value: 'parchment', label: '羊皮纸纹理' },
  { value: 'end', label: '末尾插入' },
];

/** A count or position as two digits below 10 ("03"), as it is above. */
export function twoDigits(n: number): string {
  return String(n).padStart(2, '0');
}
