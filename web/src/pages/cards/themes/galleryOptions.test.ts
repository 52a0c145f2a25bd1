import { describe, expect, it } from 'vitest';
import { THEME_LIST, themeDetail } from '../../../testing/cardThemesFixture';
import { cardStyles, type CardPalette } from '../frame/cardTables';
import { currentIndex, steppedId } from '../../../components/ringMath';
import { galleryOptions } from './galleryOptions';

const CUSTOM: CardPalette = {
  background: '#17202A',
  foreground: '#F8F4E8',
  accent: '#F2B84B',
  muted: '#BCC5C9',
};
const details = Object.fromEntries(THEME_LIST.map((t, i) => [t.id, themeDetail(t, i)]));
const options = (over: Partial<Parameters<typeof galleryOptions>[0]> = {}) =>
  galleryOptions({
    cardStyle: 'swiss',
    themeList: THEME_LIST,
    themeDetails: details,
    customPalette: CUSTOM,
    lang: 'zh',
    ...over,
  });

describe('gallery options', () => {
  it('follow the style, three card themes, the article themes in list order, then custom', () => {
    const all = options();
    expect(all).toHaveLength(27);
    expect(all.map((o) => o.id)).toEqual([
      'family-default',
      'card-midnight-amber',
      'card-cobalt-paper',
      'card-coral-ink',
      ...THEME_LIST.map((t) => t.id),
      'custom',
    ]);
    expect(all.map((o) => o.group).join(' ')).toBe(
      [
        'card',
        'card',
        'card',
        'card',
        ...Array(6).fill('base'),
        ...Array(16).fill('image'),
        'custom',
      ].join(' '),
    );
    expect(all[0]).toMatchObject({ name: '跟随版式（默认）', palette: cardStyles[1].palette });
    expect(all[2]).toMatchObject({ name: '钴蓝' });
    expect(all[4]).toMatchObject({
      name: '翡翠',
      palette: {
        background: '#ECFDF5',
        foreground: '#065F46',
        accent: '#059669',
        muted: '#374151',
      },
    });
    expect(all[26]).toMatchObject({ name: '自定义配色', palette: CUSTOM });
  });

  it('names follow the language', () => {
    const en = options({ lang: 'en' });
    expect([en[0].name, en[1].name, en[26].name]).toEqual([
      'Follow layout (default)',
      '琥珀',
      'Custom colors',
    ]);
  });

  it('an article theme without its detail shows its primary on white', () => {
    const [, , , , first] = options({ themeDetails: {} });
    expect(first.palette).toEqual({
      background: '#FFFFFF',
      foreground: '#059669',
      accent: '#059669',
      muted: '#64748B',
    });
  });

  it('without a theme list offers the card themes and custom', () => {
    expect(options({ themeList: [] }).map((o) => o.id)).toEqual([
      'family-default',
      'card-midnight-amber',
      'card-cobalt-paper',
      'card-coral-ink',
      'custom',
    ]);
  });
});

describe('the options on the ring', () => {
  const all = options();
  it.each([
    ['custom', 26],
    ['family-default', 0],
    ['tavin-neon', 20],
    ['no-such-theme', 0],
  ])('current option for %s is %i', (id, at) => expect(currentIndex(all, id)).toBe(at));

  it.each([
    ['custom', 1, 'family-default'],
    ['family-default', -1, 'custom'],
    ['card-coral-ink', 1, 'ruvo-green'],
    ['no-such-theme', 1, 'card-midnight-amber'],
  ])('from %s a step of %i selects %s', (id, step, next) =>
    expect(steppedId(all, id, step)).toBe(next),
  );
});
