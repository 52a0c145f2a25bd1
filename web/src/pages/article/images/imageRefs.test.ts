import { afterEach, describe, expect, it } from 'vitest';
import { useLangStore } from '../../../i18n/langStore';
import { inlineLocalImages, localImageIds, storeInlineImages, type ImageStore } from './imageRefs';

const PNG = 'data:image/png;base64,iVBORw0KGgo=';
const GIF = 'data:image/gif;base64,R0lGODlhAQABAAAAACw=';

/** An image store over a map; new ids are img-1, img-2, ... */
function memoryStore(initial: Record<string, string> = {}) {
  const images = new Map(Object.entries(initial));
  const loads: string[] = [];
  let next = 0;
  const store: ImageStore = {
    load: async (id) => {
      loads.push(id);
      return images.get(id) ?? null;
    },
    store: async (dataUrl) => {
      const id = `img-${++next}`;
      images.set(id, dataUrl);
      return `qv-image://${id}`;
    },
  };
  return { store, images, loads };
}

afterEach(() => useLangStore.setState({ lang: 'zh' }));

describe('inlineLocalImages', () => {
  it('replaces every reference by its data URL, reading each id once', async () => {
    const { store, loads } = memoryStore({ a: PNG, b: GIF });
    const markdown =
      'x ![one](qv-image://a) y\n![two\nlines](qv-image://b)\n![again](qv-image://a)';
    expect(await inlineLocalImages(markdown, store)).toBe(
      `x ![one](${PNG}) y\n![two\nlines](${GIF})\n![again](${PNG})`,
    );
    expect(loads.sort()).toEqual(['a', 'b']);
  });

  it.each([
    ['not an image source', 'see qv-image://a here'],
    ['an id with another character', '![x](qv-image://a_b)'],
    ['alt text holding "]"', '![x]y](qv-image://a)'],
    ['more after the id', '![x](qv-image://a "title")'],
  ])('leaves a reference alone that is %s', async (_name, markdown) => {
    const { store, loads } = memoryStore({ a: PNG });
    expect(await inlineLocalImages(markdown, store)).toBe(markdown);
    expect(loads).toEqual([]);
  });

  it.each([
    ['zh', '找不到本地图片：gone'],
    ['en', '找不到本地图片：gone'],
  ])(
    'fails once for a missing id referred to twice, in the %s interface',
    async (lang, message) => {
      useLangStore.setState({ lang });
      const { store, loads } = memoryStore({ a: PNG });
      const markdown = '![1](qv-image://gone) ![2](qv-image://gone) ![3](qv-image://a)';
      await expect(inlineLocalImages(markdown, store)).rejects.toThrow(message);
      expect(loads.filter((id) => id === 'gone')).toHaveLength(1);
    },
  );
});

describe('storeInlineImages', () => {
  it('stores each data-URL image in text order, twins twice', async () => {
    const { store, images } = memoryStore();
    const markdown = `a ![p](${PNG}) b ![g](${GIF}) c ![p](${PNG})`;
    expect(await storeInlineImages(markdown, store)).toBe(
      'a ![p](qv-image://img-1) b ![g](qv-image://img-2) c ![p](qv-image://img-3)',
    );
    expect([...images.values()]).toEqual([PNG, GIF, PNG]);
  });

  it.each([
    ['an SVG data URL', '![s](data:image/svg+xml;base64,PHN2Zz4=)'],
    ['a line break inside the Base64', '![p](data:image/png;base64,iVBO\nRw0=)'],
    ['a space inside the Base64', '![p](data:image/png;base64,iVBO Rw0=)'],
    ['an https image', '![p](https://example.test/a.png)'],
  ])('keeps %s', async (_name, markdown) => {
    const { store, images } = memoryStore();
    expect(await storeInlineImages(markdown, store)).toBe(markdown);
    expect(images.size).toBe(0);
  });

  it('matches the data URL regardless of letter case', async () => {
    const { store } = memoryStore();
    expect(await storeInlineImages('![u](DATA:IMAGE/JPEG;BASE64,/9j/4A==)', store)).toBe(
      '![u](qv-image://img-1)',
    );
  });

  it('round-trips: inlining then storing gives the same pictures under new ids', async () => {
    const { store, images } = memoryStore({ old: PNG });
    const exported = await inlineLocalImages('![p](qv-image://old)', store);
    const imported = await storeInlineImages(exported, store);
    expect(imported).toBe('![p](qv-image://img-1)');
    expect(images.get('img-1')).toBe(PNG);
    expect(localImageIds(imported)).toEqual(['img-1']);
  });
});
