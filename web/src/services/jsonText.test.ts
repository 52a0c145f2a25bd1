import { afterEach, describe, expect, it, vi } from 'vitest';
import { parseJsonText } from './jsonText';

describe('parseJsonText', () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ['an object', '{"a":[1,2]}', { value: { a: [1, 2] } }],
    ['the JSON null, told apart from no JSON', 'null', { value: null }],
    ['a number with spaces around', ' 7 ', { value: 7 }],
    ['an empty text', '', null],
    ['a cut-off object', '{"a":', null],
    ['prose', 'Sure! Here are the tags', null],
  ])('%s', (_name, text, expected) => {
    expect(parseJsonText(text)).toEqual(expected);
  });

  it('throws on a failure that is not bad JSON', () => {
    const failure = new RangeError('out of memory');
    vi.spyOn(JSON, 'parse').mockImplementation(() => {
      throw failure;
    });
    expect(() => parseJsonText('{}')).toThrow(failure);
  });
});
