import { describe, expect, it } from 'vitest';
import { miniatureColors } from './galleryMath';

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
