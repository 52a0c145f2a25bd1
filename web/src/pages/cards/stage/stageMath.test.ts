import { describe, expect, it } from 'vitest';
import { carouselOffset, carouselPlace, carouselScale, clampPercent, gridScale } from './stageMath';

describe('scales', () => {
  it.each([
    ['3:4 in the carousel, bound by the height', carouselScale(1080, 1440), 680 / 1440],
    ['16:9 in the carousel, bound by the width', carouselScale(1920, 1080), 560 / 1920],
    ['a small canvas stops at 0.48', carouselScale(400, 400), 0.48],
    ['a stage wide enough keeps the fixed scale', carouselScale(1080, 1440, 700), 680 / 1440],
    [
      'a narrow stage fits the card with room at the sides',
      carouselScale(1080, 1440, 400),
      376 / 1080,
    ],
    ['an unmeasured stage keeps the fixed scale', carouselScale(1080, 1440, 0), 680 / 1440],
    ['3:4 in the grid of a 600 px stage', gridScale(1080, 1440, 600), 536 / 3 / 1080],
    ['a narrow stage keeps columns of 96 px', gridScale(1080, 1080, 100), 96 / 1080],
    ['a small canvas in the grid stops at 0.28', gridScale(300, 300, 2000), 0.28],
    ['a tall canvas in the grid, bound by 300 px', gridScale(1080, 1920, 2000), 300 / 1920],
  ])('%s', (_name, scale, expected) => expect(scale).toBeCloseTo(expected, 10));

  it('matches the figures of the edge cases', () => {
    expect(carouselScale(1080, 1440).toFixed(4)).toBe('0.4722');
    expect(gridScale(1080, 1440, 600).toFixed(4)).toBe('0.1654');
    expect(carouselScale(1920, 1080).toFixed(4)).toBe('0.2917');
  });
});

describe('carousel offsets', () => {
  const offsets = (n: number, c: number) =>
    Array.from({ length: n }, (_, k) => carouselOffset(k, c, n));
  it.each([
    [5, 0, [0, 1, 2, -2, -1]],
    [5, 4, [1, 2, -2, -1, 0]],
    [2, 1, [-1, 0]],
    [2, 0, [0, 1]],
    [1, 0, [0]],
    [3, 0, [0, 1, -1]],
    [4, 0, [0, 1, 2, -1]],
    [7, 3, [-3, -2, -1, 0, 1, 2, 3]],
    [7, 0, [0, 1, 2, 3, -3, -2, -1]],
  ])('%i cards, current %i', (n, c, expected) => expect(offsets(n, c)).toEqual(expected));

  it('beyond two places a card is invisible and takes no clicks', () => {
    const place = (d: number) => carouselPlace(d, 500);
    expect(place(0)).toEqual({
      shift: 0,
      scale: 1,
      zIndex: 10,
      opacity: 1,
      clickable: true,
      brightness: 1,
    });
    expect(place(-2)).toMatchObject({ shift: -480, zIndex: 8, clickable: true });
    expect(place(-2).opacity).toBeCloseTo(0.44, 10);
    expect(place(-2).scale).toBeCloseTo(0.76, 10);
    expect(place(1).brightness).toBeCloseTo(0.7, 10);
    expect(place(3)).toMatchObject({ opacity: 0, clickable: false });
  });
});

describe('clamping', () => {
  it.each([
    [-20, 5],
    [4.9, 5],
    [50, 50],
    [95.1, 95],
    [300, 95],
  ])('a pointer at %d %% stores %d', (value, stored) => expect(clampPercent(value)).toBe(stored));
});
