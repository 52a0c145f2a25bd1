import { describe, expect, it } from 'vitest';
import { frostBox, shapesPath } from './StillFrost';

describe('the shapes the still blur is cut to', () => {
  it.each([
    {
      what: 'a composer with 16 px corners, moved into its box',
      shapes: [{ x: 110, y: 220, width: 300, height: 100, radius: 16 }],
      dx: 100,
      dy: 200,
      path: 'M26 20H294A16 16 0 0 1 310 36V104A16 16 0 0 1 294 120H26A16 16 0 0 1 10 104V36A16 16 0 0 1 26 20Z',
    },
    {
      what: 'a pill, whose 999 px corners are half its height',
      shapes: [{ x: 0, y: 0, width: 80, height: 30.5, radius: 999 }],
      dx: 0,
      dy: 0,
      path: 'M15.25 0H64.75A15.25 15.25 0 0 1 80 15.25V15.25A15.25 15.25 0 0 1 64.75 30.5H15.25A15.25 15.25 0 0 1 0 15.25V15.25A15.25 15.25 0 0 1 15.25 0Z',
    },
    {
      what: 'two square boxes, one after the other',
      shapes: [
        { x: 0, y: 0, width: 10, height: 10, radius: 0 },
        { x: 20, y: 0, width: 10, height: 10, radius: 0 },
      ],
      dx: 0,
      dy: 0,
      path: 'M0 0H10A0 0 0 0 1 10 0V10A0 0 0 0 1 10 10H0A0 0 0 0 1 0 10V0A0 0 0 0 1 0 0ZM20 0H30A0 0 0 0 1 30 0V10A0 0 0 0 1 30 10H20A0 0 0 0 1 20 10V0A0 0 0 0 1 20 0Z',
    },
  ])('$what', ({ shapes, dx, dy, path }) => {
    expect(shapesPath(shapes, dx, dy)).toBe(path);
  });

  it('boxes the shapes with the margin, kept inside the background', () => {
    const shapes = [
      { x: 30, y: 500, width: 200, height: 40, radius: 8 },
      { x: 300, y: 560, width: 100, height: 30, radius: 8 },
    ];
    expect(frostBox(shapes, 24, 1000, 600)).toEqual({ left: 6, top: 476, width: 418, height: 124 });
    expect(frostBox(shapes, 54, 1000, 600)).toEqual({ left: 0, top: 446, width: 454, height: 154 });
  });
});
