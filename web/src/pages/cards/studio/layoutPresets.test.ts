import { describe, expect, it } from 'vitest';
import {
  appliedConfig,
  INVALID_PRESET,
  isValidLayoutPreset,
  layoutPresetFileName,
  layoutPresetFileText,
  NO_PRESET_LIST,
  parseLayoutPresetFile,
  presetToReplace,
  type LayoutPreset,
} from './layoutPresets';

const preset = (
  over: Record<string, unknown> = {},
  config: Record<string, unknown> = {},
): LayoutPreset =>
  ({
    id: 'p1',
    name: '小红书',
    updatedAt: 1700000000000,
    ...over,
    config: {
      cardStyle: 'swiss',
      emphasisMode: 'quote',
      themeId: 'card-coral-ink',
      customPalette: {
        background: '#111111',
        foreground: '#EEEEEE',
        accent: '#FF0000',
        muted: '#888888',
      },
      width: 1080,
      height: 1440,
      titleFont: 64,
      bodyFont: 28,
      hasFooter: true,
      ...config,
    },
  }) as LayoutPreset;

const palette = (background: unknown) => ({
  customPalette: { background, foreground: '#1', accent: '#2', muted: '#3' },
});

describe('isValidLayoutPreset', () => {
  it.each<[string, unknown, boolean]>([
    ['a complete preset', preset(), true],
    ['width 320 and height 10,000', preset({}, { width: 320, height: 10_000 }), true],
    ['width 319', preset({}, { width: 319 }), false],
    ['height 10,001', preset({}, { height: 10_001 }), false],
    ['title size 8 and body size 500', preset({}, { titleFont: 8, bodyFont: 500 }), true],
    ['title size 7', preset({}, { titleFont: 7 }), false],
    ['title size 501', preset({}, { titleFont: 501 }), false],
    ['a size stored as the text "28"', preset({}, { bodyFont: '28' }), false],
    ['an infinite width', preset({}, { width: Infinity }), false],
    ['a palette colour of 64 characters', preset({}, palette('x'.repeat(64))), true],
    ['a palette colour of 65 characters', preset({}, palette('x'.repeat(65))), false],
    ['an empty palette colour', preset({}, palette('')), false],
    [
      'a palette without muted',
      preset({}, { customPalette: { background: '#1', foreground: '#1', accent: '#1' } }),
      false,
    ],
    ['a palette that is null', preset({}, { customPalette: null }), false],
    ['an empty name', preset({ name: '' }), false],
    ['a blank name', preset({ name: '   ' }), false],
    ['an empty id', preset({ id: '' }), false],
    ['a numeric id', preset({ id: 7 }), false],
    ['updatedAt as a text', preset({ updatedAt: '1700000000000' }), false],
    ['an unknown card style', preset({}, { cardStyle: 'gothic' }), false],
    ['an empty theme id', preset({}, { themeId: '' }), true],
    ['a theme id that is no text', preset({}, { themeId: null }), false],
    ['footer as a number', preset({}, { hasFooter: 1 }), false],
    ['an unknown layout (not checked)', preset({}, { emphasisMode: 'spiral' }), true],
    ['no config', { id: 'p', name: 'n', updatedAt: 1 }, false],
    ['a list', [preset()], false],
    ['null', null, false],
  ])('%s', (_name, value, valid) => {
    expect(isValidLayoutPreset(value)).toBe(valid);
  });

  it.each(['swiss', 'wabi', 'cyber'])(
    'a preset in style %s survives export and import unchanged',
    (cardStyle) => {
      const saved = [
        preset({ id: 'a' }, { cardStyle, emphasisMode: 'default' }),
        preset({ id: 'b', name: '二' }),
      ];
      expect(parseLayoutPresetFile(layoutPresetFileText(saved, 5))).toEqual(saved);
    },
  );
});

describe('layout preset file', () => {
  it('is named after the UTC date', () => {
    expect(layoutPresetFileName(new Date('2025-01-31T23:59:59Z'))).toBe(
      'card-layout-presets-2025-01-31.json',
    );
    // 08:30 in UTC+9 on Feb 1st is still Jan 31st in UTC.
    expect(layoutPresetFileName(new Date('2025-02-01T08:30:00+09:00'))).toBe(
      'card-layout-presets-2025-01-31.json',
    );
  });

  it('is written with two-space indentation, version "1", the export time and the presets in order', () => {
    const text = layoutPresetFileText([preset({ id: 'x' }), preset({ id: 'y' })], 1738368000000);
    expect(
      text.startsWith(
        '{\n  "version": "1",\n  "exportedAt": 1738368000000,\n  "presets": [\n    {\n      "id": "x",',
      ),
    ).toBe(true);
    expect(JSON.parse(text).presets.map((p: LayoutPreset) => p.id)).toEqual(['x', 'y']);
  });

  it.each<[string, string, string]>([
    ['no presets list', JSON.stringify({ version: '1' }), NO_PRESET_LIST],
    ['presets that are an object', JSON.stringify({ presets: {} }), NO_PRESET_LIST],
    ['a top-level list', JSON.stringify([preset()]), NO_PRESET_LIST],
    [
      'one bad preset among good ones',
      JSON.stringify({ presets: [preset(), preset({ id: 'b' }, { width: 319 })] }),
      INVALID_PRESET,
    ],
  ])('refuses a file with %s, importing nothing', (_name, text, message) => {
    expect(() => parseLayoutPresetFile(text)).toThrow(message);
  });

  it("fails on a syntax error with the parser's own text", () => {
    let parserText = '';
    try {
      JSON.parse('{"presets": [');
    } catch (error) {
      parserText = (error as Error).message;
    }
    expect(() => parseLayoutPresetFile('{"presets": [')).toThrow(parserText);
  });

  it('takes a file of another version and ignores exportedAt', () => {
    const text = JSON.stringify({ version: '2', exportedAt: 'yesterday', presets: [preset()] });
    expect(parseLayoutPresetFile(text)).toEqual([preset()]);
  });

  it('copies the known fields only', () => {
    const hostile = JSON.parse(JSON.stringify(preset()));
    hostile.extra = 'x';
    hostile.config.extra = 'y';
    hostile.config.customPalette.extra = 'z';
    const text = JSON.stringify({ presets: [hostile] }).replace(
      '"extra":"x"',
      '"__proto__":{"polluted":true}',
    );
    const [read] = parseLayoutPresetFile(text);
    expect(read).toEqual(preset());
    expect(Object.keys(read)).toEqual(['id', 'name', 'config', 'updatedAt']);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });
});

describe('saving and applying', () => {
  const list = [preset({ id: 'a', name: 'A' }), preset({ id: 'b', name: 'B' })];

  it.each<[string, string, string, string | undefined]>([
    ['the selected id', 'b', 'renamed', 'b'],
    ['the same name, nothing selected', '', 'A', 'a'],
    ['a new name', '', 'C', undefined],
  ])('replaces the preset of %s', (_name, selectedId, name, id) => {
    expect(presetToReplace(list, selectedId, name)?.id).toBe(id);
  });

  it.each<[string, string, string, string, string]>([
    ['a layout style keeps its layout', 'swiss', 'quote', 'swiss', 'quote'],
    ['chinese with numbers takes the classic layout', 'chinese', 'numbers', 'chinese', 'default'],
    ['an unknown layout becomes the classic one', 'editorial', 'spiral', 'editorial', 'default'],
    ['an unknown style keeps the current one', 'gothic', 'chips', 'swiss', 'chips'],
  ])('%s', (_name, cardStyle, emphasisMode, style, layout) => {
    const applied = appliedConfig(preset({}, { cardStyle, emphasisMode }).config, 'swiss');
    expect([applied.cardStyle, applied.emphasisMode]).toEqual([style, layout]);
  });
});
