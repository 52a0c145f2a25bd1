import { describe, expect, it } from 'vitest';
import { cardOffset, miniatureColors, steppedThemeId } from './galleryMath';

const list = ['a', 'b', 'c', 'd', 'e'].map((id) => ({ id, name: id, primary: '#000000' }));

describe('steppedThemeId', () => {
  it.each([
    ['a', 1, 'b'],
    ['a', -1, 'e'],
    ['e', 1, 'a'],
    ['c', -1, 'b'],
    ['missing', 1, 'b'],
    ['missing', -1, 'e'],
  ])('from %s by %i -> %s', (from, step, to) => expect(steppedThemeId(list, from, step)).toBe(to));

  it('does nothing on an empty list', () => expect(steppedThemeId([], 'a', 1)).toBeNull());
});

describe('cardOffset', () => {
  it.each([
    // n = 22, chosen 0: the last entries stand left of the first.
    [21, 0, 22, -1],
    [20, 0, 22, -2],
    [11, 0, 22, 11],
    [12, 0, 22, -10],
    [0, 21, 22, 1],
    [5, 3, 22, 2],
    // n = 5: offsets stay within [-2.5, 2.5].
    [4, 0, 5, -1],
    [3, 0, 5, -2],
    [2, 0, 5, 2],
  ])('entry %i, chosen %i of %i -> %i', (i, o, n, d) => expect(cardOffset(i, o, n)).toBe(d));
});

describe('miniatureColors', () => {
  it('falls back without a record', () => {
    expect(miniatureColors({ id: 'x', name: 'x', primary: '#111111' })).toEqual({
      primary: '#111111',
      lightBg: '#F8FAFC',
      lightTag: '#111111',
      titleColor: '#111111',
      bodyColor: '#475569',
      darkText: '#111111',
    });
  });
});
