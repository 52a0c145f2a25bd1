// Pure text edits of the Markdown toolbar. Positions are UTF-16 code units of the text area.

/** A new text and the selection to show in it. */
export interface TextEdit {
  text: string;
  start: number;
  end: number;
}

export type LineFormat = 'body' | 'h1' | 'h2' | 'h3' | 'quote' | 'unordered' | 'ordered';

export const EMPTY_BLOCK_PLACEHOLDER = '正文内容';

const LINE_MARKER = /^\s{0,3}(?:#{1,6}|>|[-+*]|\d+[.)、])\s+/;

const FIXED_PREFIX: Record<Exclude<LineFormat, 'ordered'>, string> = {
  body: '',
  h1: '# ',
  h2: '## ',
  h3: '### ',
  quote: '> ',
  unordered: '- ',
};

/** Puts `prefix` and `suffix` around the selection (or the placeholder) and selects the inside. */
export function wrapSelection(
  text: string,
  start: number,
  end: number,
  prefix: string,
  suffix: string,
  placeholder: string,
): TextEdit {
  const inner = start === end ? placeholder : text.slice(start, end);
  const innerStart = start + prefix.length;
  return {
    text: text.slice(0, start) + prefix + inner + suffix + text.slice(end),
    start: innerStart,
    end: innerStart + inner.length,
  };
}

function formatLine(line: string, index: number, kind: LineFormat): string {
  if (/^\s*$/.test(line)) return line;
  const bare = line.replace(LINE_MARKER, '');
  const prefix = kind === 'ordered' ? `${index + 1}. ` : FIXED_PREFIX[kind];
  return prefix + bare;
}

/** Gives every line that the selection touches the line marker of `kind`; selects the block. */
export function formatLines(text: string, start: number, end: number, kind: LineFormat): TextEdit {
  const blockStart = start === 0 ? 0 : text.lastIndexOf('\n', start - 1) + 1;
  const lineEnd = text.indexOf('\n', end);
  const blockEnd = lineEnd === -1 ? text.length : lineEnd;
  const block = text.slice(blockStart, blockEnd) || EMPTY_BLOCK_PLACEHOLDER;
  const formatted = block
    .split('\n')
    .map((line, index) => formatLine(line, index, kind))
    .join('\n');
  return {
    text: text.slice(0, blockStart) + formatted + text.slice(blockEnd),
    start: blockStart,
    end: blockStart + formatted.length,
  };
}

/** Replaces the selection by a rule line; the caret goes after it. */
export function insertRule(text: string, start: number, end: number): TextEdit {
  const lead = start > 0 && text[start - 1] !== '\n' ? '\n' : '';
  const inserted = `${lead}---\n`;
  const caret = start + inserted.length;
  return { text: text.slice(0, start) + inserted + text.slice(end), start: caret, end: caret };
}

/** Replaces the selection by image Markdown standing on lines of its own; caret after it. */
export function insertImageMarkdown(
  text: string,
  start: number,
  end: number,
  name: string,
  source: string,
): TextEdit {
  const before = start > 0 && text[start - 1] !== '\n' ? '\n\n' : '';
  const after = end < text.length && text[end] !== '\n' ? '\n\n' : '\n';
  const inserted = `${before}![${name}](${source})${after}`;
  const caret = start + inserted.length;
  return { text: text.slice(0, start) + inserted + text.slice(end), start: caret, end: caret };
}

/** The one span that turns `before` into `after`: `before`'s range [start, end) replaced by
 * `text`, the longest common head and tail kept; never inside a surrogate pair. */
export function changedSpan(
  before: string,
  after: string,
): { start: number; end: number; text: string } {
  const shorter = Math.min(before.length, after.length);
  let head = 0;
  while (head < shorter && before[head] === after[head]) head += 1;
  if (head > 0 && isHighSurrogate(before.charCodeAt(head - 1))) head -= 1;
  let tail = 0;
  while (
    tail < shorter - head &&
    before[before.length - 1 - tail] === after[after.length - 1 - tail]
  )
    tail += 1;
  if (tail > 0 && isLowSurrogate(before.charCodeAt(before.length - tail))) tail -= 1;
  return { start: head, end: before.length - tail, text: after.slice(head, after.length - tail) };
}

const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;
const isLowSurrogate = (code: number) => code >= 0xdc00 && code <= 0xdfff;
