import { describe, expect, it } from 'vitest';
import { THEME_LOOK } from './starFieldLook';
import { nebulaPicture, type Picture } from './stillNebula';
import { stretched } from './stillStarFrame';
import { addStars, spriteTexels } from './stillStars';

const picture = (width: number, height: number, pixels: number[][]): Picture => ({
  width,
  height,
  data: new Uint8ClampedArray(pixels.flat()),
});

const pixelsOf = ({ data }: Picture) =>
  Array.from({ length: data.length / 4 }, (_, i) => Array.from(data.slice(i * 4, i * 4 + 4)));

describe('stretching the nebula over the frame', () => {
  it.each([
    ['across', 2, 1, 4, 1],
    ['down', 1, 2, 1, 4],
  ])('fills in between pixel centres and holds the edges (%s)', (_, w, h, width, height) => {
    const stretch = stretched(
      picture(w, h, [
        [0, 40, 80, 200],
        [100, 80, 0, 100],
      ]),
      width,
      height,
    );
    expect(pixelsOf(stretch)).toEqual([
      [0, 40, 80, 200],
      [25, 50, 60, 175],
      [75, 70, 20, 125],
      [100, 80, 0, 100],
    ]);
  });
});

describe('the nebula', () => {
  it('shows more of the plane in a wider view instead of stretching it', () => {
    const square = pixelsOf(nebulaPicture(120, 120, THEME_LOOK.dark));
    const wide = pixelsOf(nebulaPicture(240, 120, THEME_LOOK.dark));
    const middle = wide.filter((_, i) => i % 240 >= 60 && i % 240 < 180);
    expect(middle).toEqual(square);
  });

  it('leaves the view transparent past the edges of the plane', () => {
    // At an aspect of 3 the view is 195 units wide at the plane's depth; the plane is 160.
    const rows = pixelsOf(nebulaPicture(300, 100, THEME_LOOK.dark));
    const alpha = (x: number) => rows[50 * 300 + x][3];
    expect([alpha(0), alpha(25), alpha(274), alpha(299)]).toEqual([0, 0, 0, 0]);
    expect(Math.min(alpha(29), alpha(150), alpha(270))).toBeGreaterThan(100);
  });

  it.each([
    ['dark', THEME_LOOK.dark, 0.64 * 0.76, 0.86 * 0.76],
    ['light', THEME_LOOK.light, 0.64 * 0.52, 0.86 * 0.52],
  ])('has the opacity of the %s theme', (_, look, low, high) => {
    const alphas = pixelsOf(nebulaPicture(200, 150, look)).map((p) => p[3]);
    expect(Math.min(...alphas)).toBeGreaterThanOrEqual(Math.floor(255 * low));
    expect(Math.max(...alphas)).toBeLessThanOrEqual(Math.ceil(255 * high));
    // The cloud mask reaches from clear sky to thick cloud within one view.
    expect(Math.max(...alphas) - Math.min(...alphas)).toBeGreaterThan(0.5 * 255 * (high - low));
  });
});

describe('the stars', () => {
  const white = spriteTexels(new Uint8Array(64 * 64 * 4).fill(255), 64);
  const flat = () => picture(200, 200, Array(200 * 200).fill([20, 30, 40, 128]));
  const stars = (points: number[][]) => ({
    width: 200,
    height: 200,
    look: THEME_LOOK.dark,
    positions: new Float32Array(points.flat()),
    colours: new Float32Array(points.flatMap(() => [1, 1, 1])),
    sprite: white,
  });
  const unchanged = (frame: Picture) =>
    frame.data.every((value, i) => value === [20, 30, 40, 128][i % 4]);
  const alphaAdded = (frame: Picture) => pixelsOf(frame).reduce((sum, p) => sum + p[3] - 128, 0);

  it('adds a star straight ahead at the centre, its light spread over the pixels it covers', () => {
    const frame = flat();
    // 100 units away the sprite is 0.34 pixels; it is drawn one pixel wide, between 4 pixels.
    addStars(frame, stars([[0, 0, -88]]));
    const touched = pixelsOf(frame)
      .map((p, i) => [i % 200, Math.floor(i / 200), p[3]])
      .filter(([, , a]) => a !== 128);
    expect(touched.map(([x, y]) => [x, y])).toEqual([
      [99, 99],
      [100, 99],
      [99, 100],
      [100, 100],
    ]);
    expect(alphaAdded(frame)).toBeCloseTo(255 * THEME_LOOK.dark.starOpacity, -1);
  });

  it('grows a star as it comes nearer', () => {
    const near = flat();
    addStars(near, stars([[0, 0, 2]]));
    const far = flat();
    addStars(far, stars([[0, 0, -38]]));
    const size = (frame: Picture) => pixelsOf(frame).filter((p) => p[3] !== 128).length;
    // 0.34 x 200 / 2 / depth pixels wide: 3.4 (over 4 x 4 pixels) at depth 10, 0.68 (drawn one
    // pixel wide, between 2 x 2) at depth 50.
    expect([size(near), size(far)]).toEqual([16, 4]);
  });

  it.each([
    // 4 units away: 8.5 pixels wide, its centre 2.4 pixels past the edge.
    ['whose centre is past the right edge', [2.56, 0, 8]],
    ['whose centre is above the top edge', [0, 2.56, 8]],
    ['at the camera', [0, 0, 12]],
    ['beyond the far plane', [0, 0, -240]],
  ])('draws no star %s', (_, point) => {
    const frame = flat();
    addStars(frame, stars([point]));
    expect(unchanged(frame)).toBe(true);
  });

  it('adds stars up, clamped as an 8-bit buffer clamps', () => {
    const frame = flat();
    addStars(frame, stars(Array(8).fill([0, 0, 6])));
    const centre = pixelsOf(frame)[100 * 200 + 100];
    expect(centre[3]).toBe(255);
    expect(Math.max(...centre)).toBeLessThanOrEqual(255);
    expect(centre.slice(0, 3).every((c, i) => c > [20, 30, 40][i])).toBe(true);
  });

  it('adds nothing without a sprite', () => {
    const frame = flat();
    addStars(frame, { ...stars([[0, 0, 2]]), sprite: null });
    expect(unchanged(frame)).toBe(true);
  });
});

describe('the sprite', () => {
  it('is sampled in linear light with levels down to one texel', () => {
    const rgba = new Uint8Array(4 * 4 * 4);
    for (let i = 0; i < 16; i += 1) rgba.set(i < 8 ? [255, 128, 0, 255] : [0, 0, 0, 0], i * 4);
    const { levels } = spriteTexels(rgba, 4);
    expect(levels.map((level) => level.length / 4)).toEqual([16, 4, 1]);
    expect(Array.from(levels[0].slice(0, 4))).toEqual([1, expect.closeTo(0.2159, 4), 0, 1]);
    expect(Array.from(levels[2])).toEqual([0.5, expect.closeTo(0.108, 3), 0, 0.5]);
  });
});
