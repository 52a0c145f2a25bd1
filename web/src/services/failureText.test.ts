import { describe, expect, it } from 'vitest';
import { errorLine, failureError, failureMessage, failureString } from './failureText';

const rejection = '无法连接: refused';
const typeError = new TypeError('Failed to fetch');

describe('failure forms', () => {
  it.each([
    ['a rejection text', rejection, rejection, rejection, rejection],
    ['an error', new Error('bad'), 'bad', 'Error: bad', 'Error: bad'],
    [
      'an error of another kind',
      typeError,
      'Failed to fetch',
      'TypeError: Failed to fetch',
      'Error: Failed to fetch',
    ],
    ['an object with a message', { message: 'm' }, 'm', '[object Object]', '[object Object]'],
    ['a number', 42, '42', '42', '42'],
    ['nothing', undefined, 'undefined', 'undefined', 'undefined'],
  ])('%s', (_name, error, message, string, line) => {
    expect(failureMessage(error)).toBe(message);
    expect(failureString(error)).toBe(string);
    expect(errorLine(error)).toBe(line);
  });

  it.each([
    ['an error keeps its message', new Error('quota'), 'quota'],
    ['an error without a message takes the fallback', new Error(''), 'fallback'],
    [
      'a storage exception keeps its message',
      new DOMException('blocked', 'InvalidStateError'),
      'blocked',
    ],
    ['any other value takes the fallback', 'text', 'fallback'],
    ['no value takes the fallback', null, 'fallback'],
  ])('%s', (_name, error, message) => {
    const made = failureError(error, 'fallback');
    expect(made).toBeInstanceOf(Error);
    expect(made.message).toBe(message);
  });
});
