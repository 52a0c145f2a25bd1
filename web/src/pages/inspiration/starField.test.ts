import { describe, expect, it } from 'vitest';
import {
  advanceStars,
  frameRateWatch,
  pointerInElement,
  starPositions,
  STAR_COUNT,
} from './starField';

describe('star motion', () => {
  it('moves every star 0.72 units a second towards the viewer, in place, wrapping past 10', () => {
    const positions = new Float32Array([1, 2, -100, 3, 4, 9.99, 5, 6, 9.5]);
    const same = positions;
    advanceStars(positions, 0.04);
    expect(positions).toBe(same);
    expect(Array.from(positions)).toEqual([
      1,
      2,
      Math.fround(-100 + 0.0288),
      3,
      4,
      Math.fround(Math.fround(9.99) + 0.0288 - 180),
      5,
      6,
      Math.fround(9.5 + 0.0288),
    ]);
  });

  it('places 2,400 stars inside the ring and the depth range', () => {
    let seed = 1;
    const random = () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;
    const { positions, colours } = starPositions(random);
    expect(positions).toHaveLength(STAR_COUNT * 3);
    for (let i = 0; i < STAR_COUNT; i += 1) {
      const [x, y, z] = positions.slice(i * 3, i * 3 + 3);
      const r = Math.hypot(x, y / 0.62);
      expect(r).toBeGreaterThanOrEqual(3 - 1e-4);
      expect(r).toBeLessThan(45 + 1e-4);
      expect(z).toBeLessThanOrEqual(8);
      expect(z).toBeGreaterThan(-172);
    }
    expect(Math.max(...colours)).toBeLessThanOrEqual(1);
  });

  it.each([
    [
      { x: 100, y: 50 },
      { px: -1, py: 1 },
    ],
    [
      { x: 300, y: 250 },
      { px: 0, py: 0 },
    ],
    [
      { x: 500, y: 450 },
      { px: 1, py: -1 },
    ],
  ])('maps the pointer %j into the element', (point, expected) => {
    expect(
      pointerInElement(point.x, point.y, { left: 100, top: 50, width: 400, height: 400 }),
    ).toEqual(expected);
  });
});

describe('frame rate watch', () => {
  const run = (intervalMs: number, frames: number, watch = frameRateWatch(), start = 0) => {
    let verdict = false;
    for (let i = 0; i <= frames; i += 1) verdict = watch.tooSlow(start + i * intervalMs) || verdict;
    return verdict;
  };

  it.each([
    ['60 frames a second', 1000 / 60, 200, false],
    ['30 frames a second', 1000 / 30, 100, false],
    ['10 frames a second', 100, 40, true],
    ['2 frames a second', 500, 10, true],
    ['too few frames to tell yet', 500, 3, false],
  ])('%s', (_name, interval, frames, slow) => {
    expect(run(interval, frames)).toBe(slow);
  });

  it('needs two slow windows in a row; a fast window or a restart between them resets', () => {
    const watch = frameRateWatch();
    let t = 0;
    const phase = (interval: number, ms: number) => {
      let verdict = false;
      for (const end = t + ms; t < end; t += interval) verdict = watch.tooSlow(t) || verdict;
      return verdict;
    };
    expect(phase(100, 1100)).toBe(false);
    expect(phase(1000 / 60, 1100)).toBe(false);
    expect(phase(100, 1100)).toBe(false);
    watch.restart();
    t += 30_000;
    expect(phase(100, 1100)).toBe(false);
    expect(phase(100, 1100)).toBe(true);
  });
});
