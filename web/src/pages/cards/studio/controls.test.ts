import { describe, expect, it } from 'vitest';
import { sizeFromInput } from './controls';

describe('size fields', () => {
  it.each([
    ['1080', 1080],
    ['0', 1],
    ['', 1],
    ['  ', 1],
    ['-40', 1],
    ['0.5', 1],
    ['12.5', 12.5],
    ['1e3', 1000],
  ])('%j reports %d', (text, value) => expect(sizeFromInput(text)).toBe(value));
});
