import type { ThemeMeta, ThemeSummary } from '../../../services/themeTypes';

/** Position of the chosen id in the list, 0 when it is not there. */
export function chosenIndex(list: readonly ThemeSummary[], themeId: string): number {
  const at = list.findIndex((t) => t.id === themeId);
  return at === -1 ? 0 : at;
}

/** The id `step` entries away from the chosen one, wrapping around; null for an empty list. */
export function steppedThemeId(
  list: readonly ThemeSummary[],
  themeId: string,
  step: number,
): string | null {
  const n = list.length;
  if (n === 0) return null;
  return list[(((chosenIndex(list, themeId) + step) % n) + n) % n].id;
}

/** Offset of entry `index` from the chosen entry, folded into [-n/2, n/2] across the wrap. */
export function cardOffset(index: number, chosen: number, n: number): number {
  let d = index - chosen;
  if (d > n / 2) d -= n;
  else if (d < -n / 2) d += n;
  return d;
}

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
