import { describe, expect, it } from 'vitest';
import { cleanModelReply, stripCodeFences, stripThinkBlocks } from './replyCleaners';

describe('stripThinkBlocks', () => {
  it.each([
    ['<think>plan</think>answer', 'answer'],
    ['<THINK>a\nb</Think>\nanswer', '\nanswer'],
    ['a<think>1</think>b<think>2</think>c', 'abc'],
    ['before<think>unclosed and after', 'before<think>unclosed and after'],
    ['x</think>y', 'x</think>y'],
    ['<think>a<think>b</think>c</think>d', 'c</think>d'],
    ['no tags', 'no tags'],
  ])('%j gives %j', (input, output) => {
    expect(stripThinkBlocks(input)).toBe(output);
  });
});

describe('stripCodeFences', () => {
  it.each([
    ['```json\n{"a":1}\n```', '{"a":1}\n'],
    ['```\ncode\n```\n', 'code\n'],
    ['line\n```js  \t\r\nnext', 'line\nnext'],
    ['```json5 x', '5 x'],
    ['a ``b`` c', 'a ``b`` c'],
    ['````', '`'],
  ])('%j gives %j', (input, output) => {
    expect(stripCodeFences(input)).toBe(output);
  });
});

describe('cleanModelReply', () => {
  it.each([
    ['<think>\nreasoning\n</think>\n\n```json\n{"titles":["a"]}\n```\n', '{"titles":["a"]}'],
    ['\u3000\u00a0 answer \n\u3000', 'answer'],
    ['<think>x</think>```\n[1,2]```', '[1,2]'],
    ['plain', 'plain'],
  ])('%j gives %j', (input, output) => {
    expect(cleanModelReply(input)).toBe(output);
  });
});
