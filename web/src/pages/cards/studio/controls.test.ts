import { describe, expect, it } from 'vitest';
import { sizeFromInput } from './controls';
import { CANVAS_BOUNDS, FONT_BOUNDS } from './layoutPresets';

describe('size fields', () => {
  // The fields take what a stored preset and a preset file take, so a saved preset comes back.
  it.each([
    ['1080', CANVAS_BOUNDS, 1080],
    ['0', CANVAS_BOUNDS, 320],
    ['', CANVAS_BOUNDS, 320],
    ['  ', CANVAS_BOUNDS, 320],
    ['-40', CANVAS_BOUNDS, 320],
    ['300', CANVAS_BOUNDS, 320],
    ['10000', CANVAS_BOUNDS, 10_000],
    ['20000', CANVAS_BOUNDS, 10_000],
    ['1e3', CANVAS_BOUNDS, 1000],
    ['12.5', FONT_BOUNDS, 12.5],
    ['0.5', FONT_BOUNDS, 8],
    ['600', FONT_BOUNDS, 500],
  ])('%j in %j reports %d', (text, bounds, value) =>
    expect(sizeFromInput(text, bounds)).toBe(value),
  );
});
