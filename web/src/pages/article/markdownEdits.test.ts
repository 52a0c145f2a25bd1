import { describe, expect, it } from 'vitest';
import {
  changedSpan,
  formatLines,
  insertImageMarkdown,
  insertRule,
  wrapSelection,
  type LineFormat,
} from './markdownEdits';

/** Cases written with "«" and "»" marking the selection in the input and in the expectation. */
function marked(input: string): { text: string; start: number; end: number } {
  const start = input.indexOf('«');
  const end = input.indexOf('»') - 1;
  return { text: input.replace('«', '').replace('»', ''), start, end };
}

describe('wrapSelection', () => {
  it.each([
    ['bold around a selection', 'a «word» b', '**', '**', '粗体文字', 'a **«word»** b'],
    ['placeholder at the caret', 'ab«»c', '**', '**', '粗体文字', 'ab**«粗体文字»**c'],
    ['link with its own suffix', '«site»', '[', '](https://)', '链接文字', '[«site»](https://)'],
    ['inline code at the end', 'x«»', '`', '`', '代码', 'x`«代码»`'],
  ])('%s', (_name, input, prefix, suffix, placeholder, expected) => {
    const { text, start, end } = marked(input);
    expect(wrapSelection(text, start, end, prefix, suffix, placeholder)).toEqual(marked(expected));
  });
});

describe('formatLines', () => {
  it.each<[string, string, LineFormat, string]>([
    ['h2 on an empty text gets the placeholder', '«»', 'h2', '«## 正文内容»'],
    ['h2 on an empty middle line', 'a\n«»\nb', 'h2', 'a\n«## 正文内容»\nb'],
    ['ordered replaces dashes', '«- x\n- y»', 'ordered', '«1. x\n2. y»'],
    ['ordered counts empty lines', '«a\n\nc»', 'ordered', '«1. a\n\n3. c»'],
    ['whitespace-only lines stay', '«a\n  \nc»', 'quote', '«> a\n  \n> c»'],
    ['"#" directly before a letter is no marker', '«#tag»', 'h2', '«## #tag»'],
    ['number with ")" loses its marker under quote', '«3) item»', 'quote', '«> item»'],
    ['"、" after digits is a marker', '«1、 项目»', 'unordered', '«- 项目»'],
    ['heading of six hashes with indent', '«   ###### deep»', 'body', '«deep»'],
    ['four blanks are too many for a marker', '«    # x»', 'h1', '«#     # x»'],
    [
      'caret inside a line takes the whole line',
      'one\ntw«»o\nthree',
      'h3',
      'one\n«### two»\nthree',
    ],
    ['selection over two lines of four', 'a\nb«b\nc»c\nd', 'unordered', 'a\n«- bb\n- cc»\nd'],
    ['caret right after a line feed starts there', 'a\n«»b', 'h1', 'a\n«# b»'],
    ['a leading line feed at position 0 is not skipped', '«»\nx', 'h2', '«## 正文内容»\nx'],
    ['only one marker is removed', '«> - x»', 'body', '«- x»'],
    ['marker without a following blank stays', '«>quote»', 'body', '«>quote»'],
  ])('%s', (_name, input, kind, expected) => {
    const { text, start, end } = marked(input);
    expect(formatLines(text, start, end, kind)).toEqual(marked(expected));
  });
});

describe('insertRule', () => {
  it.each([
    ['start of the text', '«»abc', '---\n«»abc'],
    ['right after a line feed, replacing a selection', 'a\n«sel»b', 'a\n---\n«»b'],
    ['in the middle of a line', 'ab«»c', 'ab\n---\n«»c'],
  ])('%s', (_name, input, expected) => {
    const { text, start, end } = marked(input);
    expect(insertRule(text, start, end)).toEqual(marked(expected));
  });
});

describe('insertImageMarkdown', () => {
  const ref = 'qv-image://0f8fad5b-d9cb-469f-a165-70867728950e';
  it.each([
    ['empty text', '«»', `![p](${ref})\n«»`],
    ['middle of a line stands alone', 'ab«»cd', `ab\n\n![p](${ref})\n\n«»cd`],
    ['on its own line before a line feed', 'a\n«»\nb', `a\n![p](${ref})\n«»\nb`],
    ['replacing a selection at the end', 'x\n«old»', `x\n![p](${ref})\n«»`],
  ])('%s', (_name, input, expected) => {
    const { text, start, end } = marked(input);
    expect(insertImageMarkdown(text, start, end, 'p', ref)).toEqual(marked(expected));
  });
});

const LONE_SURROGATE = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;

describe('changedSpan', () => {
  it.each([
    ['a wrap around a word', 'a word b', 'a **word** b'],
    ['a wrap at the very start', 'word', '**word**'],
    ['repeated characters around the edit', 'aaa', 'aaaa'],
    ['a removal', 'a - x\n- y', 'a x\ny'],
    ['nothing changed', 'same', 'same'],
    ['from empty', '', '# 正文内容'],
    ['to empty', 'gone', ''],
    ['emoji sharing a high surrogate', 'x😀y', 'x😁y'],
    ['emoji sharing a low surrogate', 'x\u{1F600}', 'x\u{1F400}'],
  ])('%s', (_name, before, after) => {
    const span = changedSpan(before, after);
    expect(before.slice(0, span.start) + span.text + before.slice(span.end)).toBe(after);
    expect(span.start).toBeLessThanOrEqual(span.end);
    // No lone half of a pair in what is inserted or replaced.
    expect(span.text).not.toMatch(LONE_SURROGATE);
    expect(before.slice(span.start, span.end)).not.toMatch(LONE_SURROGATE);
  });

  it('keeps the longest common head and tail', () => {
    expect(changedSpan('a word b', 'a **word** b')).toEqual({ start: 2, end: 6, text: '**word**' });
    expect(changedSpan('ab', 'a**b')).toEqual({ start: 1, end: 1, text: '**' });
    expect(changedSpan('a - x', 'a x')).toEqual({ start: 2, end: 4, text: '' });
  });
});
