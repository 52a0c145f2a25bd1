import { describe, expect, it } from 'vitest';
import { blurSteps, boxBlurred, reachedSpread } from './frostBlur';
import type { Picture } from './stillNebula';

const picture = (width: number, height: number, pixel: (x: number, y: number) => number[]) => {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) data.set(pixel(x, y), (y * width + x) * 4);
  }
  return { width, height, data } as Picture;
};

const at = ({ width, data }: Picture, x: number, y: number) =>
  Array.from(data.slice((y * width + x) * 4, (y * width + x) * 4 + 4));

describe('the frost blur', () => {
  it('keeps a flat picture flat up to its edges', () => {
    const blurred = boxBlurred(
      picture(30, 12, () => [30, 60, 90, 200]),
      [4, 4, 4],
    );
    for (const [x, y] of [
      [0, 0],
      [29, 11],
      [15, 6],
      [0, 11],
    ]) {
      expect(at(blurred, x, y)).toEqual([30, 60, 90, 200]);
    }
  });

  it('blurs colour and opacity premultiplied: a clear neighbour fades it, never darkens it', () => {
    const blurred = boxBlurred(
      picture(40, 3, (x) => (x < 20 ? [255, 40, 0, 255] : [0, 0, 0, 0])),
      [3, 3, 3],
    );
    const row = Array.from({ length: 40 }, (_, x) => at(blurred, x, 1));
    for (const [r, g, b] of row.filter((p) => p[3] > 8)) {
      expect([r, g, b]).toEqual([expect.closeTo(255, -0.5), expect.closeTo(40, -0.5), 0]);
    }
    const alphas = row.map((p) => p[3]);
    expect(alphas.every((a, i) => i === 0 || a <= alphas[i - 1])).toBe(true);
    expect([alphas[0], alphas[39]]).toEqual([255, 0]);
  });

  it.each([[[1, 1, 1]], [[4, 3, 3]], [[4, 4, 4]]])(
    'spreads a line by the spread of its passes (radii %j)',
    (radii) => {
      const width = 80;
      const blurred = boxBlurred(
        picture(width, 3, (x) => (x === 40 ? [255, 255, 255, 255] : [0, 0, 0, 0])),
        radii,
      );
      const alphas = Array.from({ length: width }, (_, x) => at(blurred, x, 1)[3]);
      const total = alphas.reduce((s, a) => s + a, 0);
      const mean = alphas.reduce((s, a, x) => s + a * x, 0) / total;
      const spread = Math.sqrt(alphas.reduce((s, a, x) => s + a * (x - mean) ** 2, 0) / total);
      expect(total).toBeGreaterThan(0.9 * 255);
      expect(total).toBeLessThan(1.1 * 255);
      expect(mean).toBeCloseTo(40, 0);
      expect(spread).toBeCloseTo(reachedSpread(1, radii), 0);
    },
  );

  it.each([
    [8, 2],
    [14.4, 4],
    [18, 4],
    [32.4, 8],
  ])('reaches a standard deviation of %d pixels, reduced %d times', (sigma, factor) => {
    const steps = blurSteps(sigma);
    expect(steps.factor).toBe(factor);
    expect(reachedSpread(steps.factor, steps.radii) / sigma).toBeGreaterThan(0.9);
    expect(reachedSpread(steps.factor, steps.radii) / sigma).toBeLessThan(1.1);
  });
});
