import type { ThemeMeta, ThemeSummary } from '../../../services/themeTypes';

export function isImageryTheme(id: string): boolean {
  return id.startsWith('tavin-');
}

export interface MiniatureColors {
  primary: string;
  lightBg: string;
  lightTag: string;
  titleColor: string;
  bodyColor: string;
  darkText: string;
}

/** The colours of a miniature: the record's where there is one, else the fallbacks. */
export function miniatureColors(summary: ThemeSummary, record?: ThemeMeta): MiniatureColors {
  const primary = record?.primary ?? summary.primary;
  const titleColor = record?.title_color ?? primary;
  return {
    primary,
    lightBg: record?.light_bg ?? '#F8FAFC',
    lightTag: record?.light_tag ?? primary,
    titleColor,
    bodyColor: record?.body_color ?? '#475569',
    darkText: record?.dark_text ?? titleColor,
  };
}

export const SERIF_THEMES = new Set([
  'tavin-apricot-paper',
  'tavin-plain-paper',
  'tavin-gold-foil',
  'tavin-bamboo-slip',
]);
export const TOP_RULE_THEMES = new Set(['tavin-red-annotation', 'tavin-cinnabar']);
export const BOTTOM_RULE_THEMES = new Set([
  'tavin-apricot-paper',
  'tavin-plain-paper',
  'tavin-gold-foil',
]);
export const DARK_THEME = 'tavin-fluorite';
