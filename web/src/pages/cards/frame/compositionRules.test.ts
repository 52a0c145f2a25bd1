import { describe, expect, it } from 'vitest';
import { twoDigits } from './cardTables';
import {
  bauhausBlock,
  bodyLines,
  cyberLine,
  firstCharacter,
  sectionColumns,
  tightSections,
} from './compositionRules';

describe('section columns per style and count', () => {
  const cases: [string, number, number][] = [
    ['swiss', 3, 1],
    ['swiss', 4, 2],
    ['cyber', 2, 1],
    ['cyber', 3, 2],
    ['impressionist', 3, 1],
    ['impressionist', 4, 1],
    ['impressionist', 5, 2],
    ['bauhaus', 1, 2],
    ['bauhaus', 3, 2],
    ['editorial', 6, 1],
    ['chinese', 6, 1],
    ['wabi', 6, 1],
    ['no-such', 6, 1],
  ];
  it.each(cases)('%s with %i sections: %i', (style, n, columns) => {
    expect(sectionColumns(style, n)).toBe(columns);
  });
});

describe('chinese and wabi squeeze five or more sections', () => {
  it.each([
    [4, false, 3],
    [5, true, 2],
    [6, true, 2],
    [1, false, 3],
  ])('%i sections: tight %s, bodies cut after %i lines', (n, tight, lines) => {
    expect(tightSections(n)).toBe(tight);
    expect(bodyLines(n)).toBe(lines);
  });
});

describe('section colours', () => {
  it('bauhaus turns in threes', () => {
    expect([1, 2, 3, 4, 5, 6].map((i) => bauhausBlock(i).fill)).toEqual([
      '#171717',
      '#C9362B',
      '#E7B928',
      '#171717',
      '#C9362B',
      '#E7B928',
    ]);
    expect(bauhausBlock(3).text).toBe('#171717');
    expect(bauhausBlock(4).text).toBe('#FFFFFF');
  });
  it('cyber alternates by odd and even numbers', () => {
    expect([1, 2, 3].map(cyberLine)).toEqual(['#00E5FF', '#FF4FD8', '#00E5FF']);
  });
});

describe('number and character forms', () => {
  it.each([
    [1, '01'],
    [9, '09'],
    [10, '10'],
    [7, '07'],
  ])('%i as two digits: %s', (n, text) => expect(twoDigits(n)).toBe(text));

  it.each([
    ['专注', '专'],
    ['𠮷野家', '𠮷'],
    ['😀 smile', '😀'],
    ['', ''],
  ])('first character of %j', (text, first) => expect(firstCharacter(text)).toBe(first));
});
