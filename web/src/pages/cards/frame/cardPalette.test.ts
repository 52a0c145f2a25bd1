import { afterEach, describe, expect, it, vi } from 'vitest';
import { RUVO_GREEN } from '../../../testing/cardThemesFixture';
import { articleThemePalette, line, resolveCardPalette, tone } from './cardPalette';
import { cardStyles, type CardPalette } from './cardTables';

const CUSTOM: CardPalette = {
  background: 'red',
  foreground: '#010203',
  accent: 'url(x)',
  muted: '#ABCDEF',
};
const styleOf = (id: string) => cardStyles.find((s) => s.id === id)!.palette;

describe('resolveCardPalette', () => {
  const cases: [
    string,
    { themeId: string; cardStyle: string; detail: typeof RUVO_GREEN | null },
    CardPalette,
  ][] = [
    [
      'custom wins over a selected detail',
      { themeId: 'custom', cardStyle: 'swiss', detail: RUVO_GREEN },
      CUSTOM,
    ],
    [
      'a card theme whatever the style',
      { themeId: 'card-cobalt-paper', cardStyle: 'cyber', detail: null },
      { background: '#F3F6F8', foreground: '#152238', accent: '#1769AA', muted: '#526577' },
    ],
    [
      'a card theme over a stale article detail',
      { themeId: 'card-coral-ink', cardStyle: 'wabi', detail: RUVO_GREEN },
      { background: '#231F20', foreground: '#FFF5EF', accent: '#F06C5B', muted: '#C8B8B1' },
    ],
    [
      'an article theme once its detail has arrived',
      { themeId: 'ruvo-green', cardStyle: 'editorial', detail: RUVO_GREEN },
      { background: '#ECFDF5', foreground: '#065F46', accent: '#059669', muted: '#374151' },
    ],
    [
      'an article theme before its detail: the style',
      { themeId: 'ruvo-green', cardStyle: 'bauhaus', detail: null },
      styleOf('bauhaus'),
    ],
    [
      'family-default follows the style',
      { themeId: 'family-default', cardStyle: 'cyber', detail: null },
      { background: '#080B14', foreground: '#E7F9FF', accent: '#00E5FF', muted: '#FF4FD8' },
    ],
    [
      'family-default with another style',
      { themeId: 'family-default', cardStyle: 'wabi', detail: null },
      styleOf('wabi'),
    ],
    [
      'an unknown id and style: editorial',
      { themeId: 'no-such', cardStyle: 'no-such', detail: null },
      styleOf('editorial'),
    ],
  ];
  it.each(cases)('%s', (_name, { themeId, cardStyle, detail }, expected) => {
    expect(resolveCardPalette({ themeId, cardStyle, customPalette: CUSTOM }, detail)).toEqual(
      expected,
    );
  });

  it('maps an article theme field by field', () => {
    expect(
      articleThemePalette({
        ...RUVO_GREEN,
        light_bg: '#1',
        title_color: '#2',
        primary: '#3',
        body_color: '#4',
      }),
    ).toEqual({
      background: '#1',
      foreground: '#2',
      accent: '#3',
      muted: '#4',
    });
  });
});

describe('colours in compound CSS', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('appends the alpha digits to a six-digit colour', () => {
    expect(tone('#42D39A', '66')).toBe('#42D39A66');
    expect(line(2, '#42D39A', '66')).toBe('2px solid #42D39A66');
    expect(line(3, '#A7352D', '', 'double')).toBe('3px double #A7352D');
  });

  it('takes what the browser parses as a colour, and nothing else', () => {
    const parsed = new Set(['red', '#fff', 'rgb(1, 2, 3)']);
    vi.stubGlobal('CSS', { supports: (_p: string, v: string) => parsed.has(v) });
    expect(tone('red')).toBe('red');
    expect(tone('red', '66')).toBeUndefined();
    expect(line(2, 'red', '66')).toBeUndefined();
    expect(tone('rgb(1, 2, 3)')).toBe('rgb(1, 2, 3)');
    expect(tone('#fff) , url(https://example.test/x.png')).toBeUndefined();
  });

  it('refuses indirect values even where the parser would take them', () => {
    vi.stubGlobal('CSS', { supports: () => true });
    for (const value of [
      'var(--accent)',
      'VAR (--x)',
      'env(safe-area-inset-top)',
      'url(https://e.test/a)',
      '\\75rl(a)',
      'attr(x)',
    ]) {
      expect(tone(value), value).toBeUndefined();
    }
    expect(tone(42 as unknown as string)).toBeUndefined();
  });
});
