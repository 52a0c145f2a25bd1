// The palette of a card set, and the colour texts that reach CSS.
import type { ThemeMeta } from '../../../services/themeTypes';
import {
  CUSTOM_THEME_ID,
  cardStyleOf,
  cardThemes,
  type CardPalette,
  type CardSettings,
} from './cardTables';

export function articleThemePalette(theme: ThemeMeta): CardPalette {
  return {
    background: theme.light_bg,
    foreground: theme.title_color,
    accent: theme.primary,
    muted: theme.body_color,
  };
}

/** First match wins: custom, a card theme, the selected article theme, the style's own. */
export function resolveCardPalette(
  settings: Pick<CardSettings, 'themeId' | 'customPalette' | 'cardStyle'>,
  selectedDetail: ThemeMeta | null,
): CardPalette {
  if (settings.themeId === CUSTOM_THEME_ID) return settings.customPalette;
  const cardTheme = cardThemes.find((theme) => theme.id === settings.themeId);
  if (cardTheme) return cardTheme.palette;
  if (selectedDetail) return articleThemePalette(selectedDetail);
  return cardStyleOf(settings.cardStyle).palette;
}

// Function forms that are not a colour of their own: a custom property or environment value
// could stand for anything, and an escape could spell one of them.
const INDIRECT = /\\|\b(?:var|env|attr|url)\s*\(/i;

function browserAcceptsColor(value: string): boolean {
  const css = globalThis.CSS;
  if (typeof css?.supports === 'function') return css.supports('color', value);
  return /^#(?:[0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/i.test(value);
}

/**
 * The colour text, with `alpha` (two hex digits) appended, when the browser's colour parser
 * accepts the result; else undefined. Every palette value that goes into a compound CSS value
 * (shorthand borders, shadows, gradients) passes here, so a palette read from a file can never
 * put an address into the card's style.
 */
export function tone(colour: string, alpha = ''): string | undefined {
  if (typeof colour !== 'string') return undefined;
  const value = colour + alpha;
  if (INDIRECT.test(value)) return undefined;
  return browserAcceptsColor(value) ? value : undefined;
}

/** A border shorthand in a checked colour; undefined (no border) when the colour is refused. */
export function line(
  width: number,
  colour: string,
  alpha = '',
  kind = 'solid',
): string | undefined {
  const value = tone(colour, alpha);
  return value === undefined ? undefined : `${width}px ${kind} ${value}`;
}
