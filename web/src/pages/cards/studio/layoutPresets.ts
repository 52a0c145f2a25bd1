// Layout presets: the record, its check, applying one, and the preset file's form.
import { isPlainObject } from '../../../store/persistence';
import { utcDateStamp } from '../../../services/textFiles';
import type { FileFilter } from '../../../services/fileFilter';
import { cardStyles, layoutStyles, visualLayouts, type CardSettings } from '../frame/cardTables';

/** The settings a preset keeps: the card settings of a drawing. */
export type LayoutPresetConfig = CardSettings;

export interface LayoutPreset {
  id: string;
  name: string;
  config: LayoutPresetConfig;
  updatedAt: number;
}

export const PRESET_FILE_FILTERS: FileFilter[] = [{ name: 'JSON', extensions: ['json'] }];
export const PRESET_FILE_VERSION = '1';

export const NO_PRESET_LIST = '配置文件中没有有效的常用配置列表';
export const INVALID_PRESET = '常用配置包含无效或缺失的字段';

const PALETTE_FIELDS = ['background', 'foreground', 'accent', 'muted'] as const;
const styleIds = new Set(cardStyles.map((style) => style.id));
const layoutIds = new Set(visualLayouts.map((layout) => layout.id));

/** Bounds of a size, inclusive; one set for the size fields, stored presets and preset files. */
export interface SizeBounds {
  min: number;
  max: number;
}
/** Canvas width and height, in pixels. */
export const CANVAS_BOUNDS: SizeBounds = { min: 320, max: 10_000 };
/** Title and body font sizes, in pixels of the canvas. */
export const FONT_BOUNDS: SizeBounds = { min: 8, max: 500 };

const inRange = (value: unknown, { min, max }: SizeBounds): value is number =>
  typeof value === 'number' && Number.isFinite(value) && value >= min && value <= max;

/** `value` moved into `bounds`. */
export const clampSize = (value: number, { min, max }: SizeBounds): number =>
  Math.min(max, Math.max(min, value));

/** A palette colour: a text of 1 to 64 characters. */
const isColourText = (value: unknown): value is string =>
  typeof value === 'string' && value.length >= 1 && value.length <= 64;

export function isValidLayoutPreset(value: unknown): value is LayoutPreset {
  if (!isPlainObject(value)) return false;
  const { id, name, updatedAt, config } = value;
  if (typeof id !== 'string' || id === '') return false;
  if (typeof name !== 'string' || name.trim() === '') return false;
  if (typeof updatedAt !== 'number') return false;
  if (!isPlainObject(config)) return false;
  if (typeof config.cardStyle !== 'string' || !styleIds.has(config.cardStyle)) return false;
  if (typeof config.themeId !== 'string') return false;
  const palette = config.customPalette;
  if (!isPlainObject(palette) || !PALETTE_FIELDS.every((field) => isColourText(palette[field])))
    return false;
  if (!inRange(config.width, CANVAS_BOUNDS) || !inRange(config.height, CANVAS_BOUNDS)) return false;
  if (!inRange(config.titleFont, FONT_BOUNDS) || !inRange(config.bodyFont, FONT_BOUNDS))
    return false;
  return typeof config.hasFooter === 'boolean';
}

/**
 * A fresh preset built from a checked one, field by field: nothing but the known fields is
 * taken over. `emphasisMode` is not part of the check; a text that is no layout id stays as
 * it is (applying falls back to "default"), anything else becomes "default".
 */
export function copyLayoutPreset(preset: LayoutPreset): LayoutPreset {
  const c = preset.config;
  const p = c.customPalette;
  return {
    id: preset.id,
    name: preset.name,
    config: {
      cardStyle: c.cardStyle,
      emphasisMode: typeof c.emphasisMode === 'string' ? c.emphasisMode : 'default',
      themeId: c.themeId,
      customPalette: {
        background: p.background,
        foreground: p.foreground,
        accent: p.accent,
        muted: p.muted,
      },
      width: c.width,
      height: c.height,
      titleFont: c.titleFont,
      bodyFont: c.bodyFont,
      hasFooter: c.hasFooter,
    },
    updatedAt: preset.updatedAt,
  };
}

const SIZE_FIELDS = [
  ['width', CANVAS_BOUNDS],
  ['height', CANVAS_BOUNDS],
  ['titleFont', FONT_BOUNDS],
  ['bodyFont', FONT_BOUNDS],
] as const;

/**
 * A stored preset with its finite sizes moved into the bounds: one saved while the fields took
 * any size of at least 1 comes back with the nearest size the studio takes now.
 */
function sizesInBounds(value: unknown): unknown {
  if (!isPlainObject(value) || !isPlainObject(value.config)) return value;
  const config = { ...value.config };
  for (const [field, bounds] of SIZE_FIELDS) {
    const size = config[field];
    if (typeof size === 'number' && Number.isFinite(size)) config[field] = clampSize(size, bounds);
  }
  return { ...value, config };
}

/** The stored presets that pass the check, copied; the others are left out. */
export function readStoredPresets(value: unknown): LayoutPreset[] | undefined {
  if (!Array.isArray(value)) return undefined;
  return value.map(sizesInBounds).filter(isValidLayoutPreset).map(copyLayoutPreset);
}

/** A random UUID when the web view offers one, else "layout-" and the time in milliseconds. */
export function newPresetId(
  now: number,
  crypto: { randomUUID?: () => string } | undefined = globalThis.crypto,
): string {
  return typeof crypto?.randomUUID === 'function' ? crypto.randomUUID() : `layout-${now}`;
}

/** The preset to save: the first whose id is the selected one or whose name is the name. */
export function presetToReplace(
  presets: readonly LayoutPreset[],
  selectedId: string,
  name: string,
): LayoutPreset | undefined {
  return presets.find(
    (preset) => (selectedId !== '' && preset.id === selectedId) || preset.name === name,
  );
}

/** The settings a preset gives, over the current style where its own is unknown. */
export function appliedConfig(
  config: LayoutPresetConfig,
  currentStyle: string,
): LayoutPresetConfig {
  const cardStyle = styleIds.has(config.cardStyle) ? config.cardStyle : currentStyle;
  const emphasisMode =
    layoutStyles.has(cardStyle) && layoutIds.has(config.emphasisMode)
      ? config.emphasisMode
      : 'default';
  return { ...config, cardStyle, emphasisMode, customPalette: { ...config.customPalette } };
}

export function layoutPresetFileName(now: Date): string {
  return `card-layout-presets-${utcDateStamp(now)}.json`;
}

export function layoutPresetFileText(presets: readonly LayoutPreset[], exportedAt: number): string {
  return JSON.stringify({ version: PRESET_FILE_VERSION, exportedAt, presets }, null, 2);
}

/**
 * The presets of a file's text, all or none: a JSON syntax error fails with the parser's
 * text, a missing list and any preset that fails the check with their messages.
 */
export function parseLayoutPresetFile(text: string): LayoutPreset[] {
  const parsed: unknown = JSON.parse(text);
  const presets = isPlainObject(parsed) ? parsed.presets : undefined;
  if (!Array.isArray(presets)) throw new Error(NO_PRESET_LIST);
  if (!presets.every(isValidLayoutPreset)) throw new Error(INVALID_PRESET);
  return presets.map(copyLayoutPreset);
}
