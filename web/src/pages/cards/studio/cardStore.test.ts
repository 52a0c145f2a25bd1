// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  CARD_STORAGE_KEY,
  createCardStore,
  defaultCardFields,
  persistedCards,
  type CardEntry,
} from './cardStore';
import type { LayoutPreset } from './layoutPresets';

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

const PNG = 'data:image/png;base64,iVBORw0KGgo=';
const plan = { recipe_id: 'M01', recipe_label: 'r', family: 'editorial', short_title: '短' };
const entry = (title: string, image?: CardEntry['image']): CardEntry => ({
  copy: { title, subtitle: '', sections: [{ heading: 'h', body: 'b' }], footer: '' },
  plan,
  ...(image ? { image } : {}),
});
const preset = (id: string, name = id, over: Record<string, unknown> = {}): LayoutPreset =>
  ({
    id,
    name,
    updatedAt: 1,
    config: {
      cardStyle: 'editorial',
      emphasisMode: 'numbers',
      themeId: 'family-default',
      customPalette: { background: '#1', foreground: '#2', accent: '#3', muted: '#4' },
      width: 1080,
      height: 1440,
      titleFont: 64,
      bodyFont: 28,
      hasFooter: true,
      ...over,
    },
  }) as LayoutPreset;

const stored = (state: unknown, version: unknown = 0) =>
  localStorage.setItem(CARD_STORAGE_KEY, JSON.stringify({ state, version }));
const fields = (store: ReturnType<typeof createCardStore>) =>
  persistedCards(store.useStore.getState());
const written = () => JSON.parse(localStorage.getItem(CARD_STORAGE_KEY) ?? 'null');

describe('CardStore loading', () => {
  it.each<[string, () => void, Partial<ReturnType<typeof defaultCardFields>>]>([
    ['no entry', () => undefined, {}],
    ['another version', () => stored({ source: 'x' }, 1), {}],
    ['invalid JSON', () => localStorage.setItem(CARD_STORAGE_KEY, '{"state":'), {}],
    [
      'a partial entry',
      () => stored({ source: '我的素材', themeId: 'custom' }),
      { source: '我的素材', themeId: 'custom' },
    ],
    [
      'a palette with one field of the wrong kind',
      () => stored({ customPalette: { background: '#000000', accent: 5 } }),
      { customPalette: { ...defaultCardFields().customPalette, background: '#000000' } },
    ],
    [
      'a card whose sections are null and one that fits',
      () =>
        stored({
          cards: [{ copy: { title: 'bad', sections: null }, plan }, entry('good')],
          activeCardIndex: 1,
        }),
      { cards: [entry('good')], activeCardIndex: 0 },
    ],
    [
      'a card without subtitle, footer or plan, and ill-typed sections',
      () =>
        stored({
          cards: [
            { copy: { title: 't', sections: [{ heading: 'h', body: 'b' }, { heading: 1 }, null] } },
          ],
        }),
      {
        cards: [
          {
            copy: { title: 't', subtitle: '', sections: [{ heading: 'h', body: 'b' }], footer: '' },
            plan: { recipe_id: '', recipe_label: '', family: '', short_title: '' },
          },
        ],
      },
    ],
    [
      'a picture that is no data URL, and one with numbers of the wrong kind',
      () =>
        stored({
          cards: [
            {
              ...entry('a'),
              image: {
                src: 'https://example.invalid/x.png',
                mode: 'floating',
                opacity: 1,
                size: 30,
              },
            },
            {
              ...entry('b'),
              image: { src: PNG, mode: 'end', opacity: '0.5', size: null, x: '3', y: 40 },
            },
          ],
        }),
      { cards: [entry('a'), entry('b', { src: PNG, mode: 'end', opacity: 0.9, size: 34, y: 40 })] },
    ],
    [
      'a picture whose data is no raster image or no Base64, and an original that is neither',
      () =>
        stored({
          cards: [
            {
              ...entry('a'),
              image: {
                src: 'data:image/svg+xml;base64,PHN2Zz4=',
                mode: 'floating',
                opacity: 1,
                size: 30,
              },
            },
            {
              ...entry('b'),
              image: {
                src: 'data:image/png;base64,<script>',
                mode: 'floating',
                opacity: 1,
                size: 30,
              },
            },
            {
              ...entry('c'),
              image: {
                src: PNG,
                originalSrc: 'data:text/html;base64,PGgxPg==',
                mode: 'floating',
                opacity: 1,
                size: 30,
              },
            },
          ],
        }),
      {
        cards: [
          entry('a'),
          entry('b'),
          entry('c', { src: PNG, mode: 'floating', opacity: 1, size: 30 }),
        ],
      },
    ],
    [
      'an active index past the set',
      () => stored({ cards: [entry('a')], activeCardIndex: 4 }),
      { cards: [entry('a')], activeCardIndex: 0 },
    ],
    [
      'an active index that is no integer',
      () => stored({ cards: [entry('a'), entry('b')], activeCardIndex: 1.5 }),
      { cards: [entry('a'), entry('b')] },
    ],
    [
      'presets of which one stores a size as the text "28"',
      () =>
        stored({ layoutPresets: [preset('a'), preset('b', 'b', { bodyFont: '28' }), preset('c')] }),
      { layoutPresets: [preset('a'), preset('c')] },
    ],
    [
      'fields of the wrong kind',
      () => stored({ source: 1, themeId: null, cards: {}, layoutPresets: 'x', customPalette: [] }),
      {},
    ],
  ])('%s', (_name, prepare, expected) => {
    prepare();
    const before = localStorage.getItem(CARD_STORAGE_KEY);
    const store = createCardStore();
    expect(fields(store)).toEqual({ ...defaultCardFields(), ...expected });
    // Loading writes nothing.
    expect(localStorage.getItem(CARD_STORAGE_KEY)).toBe(before);
  });
});

describe('CardStore operations', () => {
  it('persists the six fields in the {"state":…,"version":0} form after every change', () => {
    const store = createCardStore();
    store.setSource('文本');
    expect(written()).toEqual({ state: { ...defaultCardFields(), source: '文本' }, version: 0 });
    expect(Object.keys(written().state)).toEqual([
      'source',
      'themeId',
      'customPalette',
      'layoutPresets',
      'cards',
      'activeCardIndex',
    ]);
    store.setCustomPalette({ accent: 'red' });
    expect(written().state.customPalette).toEqual({
      ...defaultCardFields().customPalette,
      accent: 'red',
    });
  });

  it.each<[number, number, number]>([
    // [cards, removed, active afterwards]
    [1, 0, 0],
    [3, 2, 1],
    [3, 0, 0],
    [3, 1, 1],
  ])('removeCard of %d cards at %d makes %d active', (count, removed, active) => {
    const store = createCardStore();
    store.setCards(Array.from({ length: count }, (_v, i) => entry(`c${i}`)));
    store.removeCard(removed);
    expect(store.useStore.getState().activeCardIndex).toBe(active);
    expect(store.useStore.getState().cards).toHaveLength(count - 1);
  });

  it('saves, imports and removes presets by id, moving saved ones to the end', () => {
    const store = createCardStore();
    store.saveLayoutPreset(preset('a'));
    store.saveLayoutPreset(preset('b'));
    store.saveLayoutPreset(preset('a', 'A2'));
    expect(store.useStore.getState().layoutPresets.map((p) => p.name)).toEqual(['b', 'A2']);
    store.importLayoutPresets([preset('c'), preset('b', 'B2')]);
    expect(store.useStore.getState().layoutPresets.map((p) => p.name)).toEqual(['A2', 'c', 'B2']);
    store.removeLayoutPreset('c');
    expect(store.useStore.getState().layoutPresets.map((p) => p.id)).toEqual(['a', 'b']);
  });

  it("replaces or removes one card's picture and copy, leaving the others", () => {
    const store = createCardStore();
    const image = { src: PNG, mode: 'floating' as const, opacity: 0.9, size: 34 };
    store.setCards([entry('a', image), entry('b')]);
    store.setCardImage(1, image);
    store.setCardImage(0);
    store.setCardCopy(1, { ...entry('x').copy });
    const cards = store.useStore.getState().cards;
    expect(cards[0]).toEqual(entry('a'));
    expect('image' in cards[0]).toBe(false);
    expect(cards[1]).toEqual(entry('x', image));
  });

  it('throws a refused write to the caller, keeping the change in memory and the stored copy as it was', () => {
    const store = createCardStore();
    store.setSource('kept on disk');
    const quota = new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw quota;
    });
    expect(() => store.setCards([entry('big')])).toThrow('The quota has been exceeded.');
    expect(store.useStore.getState().cards).toEqual([entry('big')]);
    expect(written().state.source).toBe('kept on disk');
    expect(written().state.cards).toEqual([]);
  });

  it('keeps the preset list as it was when the storage refuses an import, in memory and stored', () => {
    const store = createCardStore();
    store.saveLayoutPreset(preset('a'));
    const quota = new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw quota;
    });
    expect(() => store.importLayoutPresets([preset('b'), preset('a', 'A2')])).toThrow(
      'The quota has been exceeded.',
    );
    expect(store.useStore.getState().layoutPresets).toEqual([preset('a')]);
    expect(written().state.layoutPresets).toEqual([preset('a')]);
  });
});
