import { describe, expect, it } from 'vitest';
import {
  currentIndex,
  ringOffset,
  ringPlace,
  steppedId,
  steppedIndex,
  wheelStep,
} from './ringMath';

const items = ['a', 'b', 'c', 'd', 'e'].map((id) => ({ id }));

describe('the current item and steps', () => {
  it.each([
    ['a', 0],
    ['d', 3],
    ['missing', 0],
  ])('%s stands at %i', (id, at) => expect(currentIndex(items, id)).toBe(at));

  it.each([
    ['a', 1, 'b'],
    ['a', -1, 'e'],
    ['e', 1, 'a'],
    ['c', -1, 'b'],
    ['c', 7, 'e'],
    ['c', -8, 'e'],
    ['missing', 1, 'b'],
    ['missing', -1, 'e'],
  ])('from %s by %i -> %s', (from, step, to) => expect(steppedId(items, from, step)).toBe(to));

  it.each([
    [0, -1, 3, 2],
    [2, 1, 3, 0],
    [1, 1, 3, 2],
  ])('from index %i by %i among %i: %i', (index, step, n, expected) =>
    expect(steppedIndex(index, step, n)).toBe(expected),
  );

  it('steps nowhere without items', () => {
    expect(steppedId([], 'a', 1)).toBeUndefined();
    expect(steppedIndex(0, 1, 0)).toBe(0);
  });

  it.each([
    [120, 1],
    [10, 1],
    [9.9, 0],
    [0, 0],
    [-9, 0],
    [-10, -1],
    [-300, -1],
  ])('a wheel turn of %d steps %i', (deltaY, step) => expect(wheelStep(deltaY)).toBe(step));
});

describe('ring offsets', () => {
  it.each([
    // 22 items, current 0: the last ones stand left of the first.
    [21, 0, 22, -1],
    [20, 0, 22, -2],
    [11, 0, 22, 11],
    [12, 0, 22, -10],
    [0, 21, 22, 1],
    [5, 3, 22, 2],
    // 5 items: offsets stay within [-2.5, 2.5].
    [4, 0, 5, -1],
    [3, 0, 5, -2],
    [2, 0, 5, 2],
    // Two items fold too; 27 wrap both ways.
    [1, 0, 2, 1],
    [26, 0, 27, -1],
    [0, 26, 27, 1],
  ])('item %i, current %i of %i -> %i', (k, c, n, d) => expect(ringOffset(k, c, n)).toBe(d));
});

describe('ring places', () => {
  it.each([
    [0, 'translateX(0px) translateZ(0px) rotateY(0deg) scale(1)', 10, 1, true],
    [1, 'translateX(82px) translateZ(-75px) rotateY(-38deg) scale(0.92)', 9, 0.72, true],
    [-2, 'translateX(-164px) translateZ(-150px) rotateY(76deg) scale(0.84)', 8, 0.72, true],
    [3, 'translateX(246px) translateZ(-225px) rotateY(-114deg) scale(0.76)', 7, 0, false],
  ])('offset %i', (offset, transform, zIndex, opacity, visible) =>
    expect(ringPlace(offset)).toEqual({ transform, zIndex, opacity, visible }),
  );
});
