// Keyword replies: lenient reading of a model's answer into candidate phrases, the article's
// plain text, and the mapping of a candidate back onto the text as the article writes it.
import { cleanModelReply } from '../../../services/replyCleaners';
import { parseJsonText } from '../../../services/jsonText';

export const MAX_AI_KEYWORDS = 3;
const MIN_CANDIDATE = 2;
const MAX_CANDIDATE = 40;

const OBJECT_KEYS = ['keywords', 'keyword', '关键词', '结果', 'result', 'data'];
const PIECE_BREAKS = /[\n，,；;]/;

const LIST_MARKER = /^\s*(?:[-•]|\*(?!\*)|\d+[.)、])\s*/;
const LEADING_LABEL = /^(?:关键词|关键短语|标注结果|结果)\s*[:：]\s*/;
const LEADING_QUOTES = /^["'“”‘’]+/;
const TRAILING_QUOTES = /["'“”‘’。]+$/;
// Opens with " ' “ ‘, closes with " ' ” ’; the content holds no closing quote and no line break.
const QUOTED_STRETCH = /["'“‘]([^"'”’\r\n]*)["'”’]/g;

const withinLength = (text: string) => text.length >= MIN_CANDIDATE && text.length <= MAX_CANDIDATE;

function distinct(items: string[]): string[] {
  return [...new Set(items)];
}

/** Elements of an array, or of the first listed key of an object holding an array or a text. */
function pickCandidates(value: unknown): unknown[] {
  if (Array.isArray(value)) return value;
  if (value === null || typeof value !== 'object') return [];
  const record = value as Record<string, unknown>;
  for (const key of OBJECT_KEYS) {
    if (!Object.prototype.hasOwnProperty.call(record, key)) continue;
    const held = record[key];
    if (Array.isArray(held)) return held;
    if (typeof held === 'string') return held.split(PIECE_BREAKS);
  }
  return [];
}

/** A JSON element as text: strings, numbers and booleans; nested values and null are no phrase. */
function asText(item: unknown): string | null {
  if (typeof item === 'string') return item;
  if (typeof item === 'number' || typeof item === 'boolean') return String(item);
  return null;
}

function rawCandidates(cleaned: string): unknown[] {
  const whole = parseJsonText(cleaned);
  if (whole) return pickCandidates(whole.value);

  const open = cleaned.indexOf('[');
  const close = open < 0 ? -1 : cleaned.indexOf(']', open + 1);
  if (close >= 0) {
    const bracketed = parseJsonText(cleaned.slice(open, close + 1));
    const picked = bracketed ? pickCandidates(bracketed.value) : [];
    if (picked.length > 0) return picked;
  }

  const quoted = [...cleaned.matchAll(QUOTED_STRETCH)].map((m) => m[1]).filter(withinLength);
  if (quoted.length > 0) return quoted;
  return cleaned.split(PIECE_BREAKS);
}

function tidyCandidate(text: string): string {
  return text
    .replace(LIST_MARKER, '')
    .replace(LEADING_LABEL, '')
    .replace(LEADING_QUOTES, '')
    .replace(TRAILING_QUOTES, '')
    .replace(/^\*\*/, '')
    .replace(/\*\*$/, '')
    .trim();
}

/** Candidate phrases of a keyword (or tag) reply: 2 to 40 characters, each once, in reply order. */
export function parseKeywordReply(reply: string): string[] {
  const tidied: string[] = [];
  for (const item of rawCandidates(cleanModelReply(reply))) {
    const text = asText(item);
    if (text !== null) tidied.push(tidyCandidate(text));
  }
  return distinct(tidied.filter(withinLength));
}

/** The article as plain text: no code, no link targets, no block markers or emphasis marks. */
export function markdownToPlainText(markdown: string): string {
  return markdown
    .replace(/```[\s\S]*?```/g, ' ')
    .replace(/!\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/^[^\S\n]{0,3}(?:#{1,6}|>|[-+*]|\d+[.)])[^\S\n]+/gm, '')
    .replace(/[*_~`]/g, '')
    .replace(/\s+/g, ' ')
    .trim();
}

const EDGE_MARKS = '"\'“”‘’《》【】[]()（）';
const TRAILING_MARKS = `${EDGE_MARKS}，,。！？!?；;：:`;
const SEPARATORS = new Set([...`${EDGE_MARKS}，,。！？!?；;：:、`]);
const isSeparator = (char: string) => SEPARATORS.has(char) || /^\s$/u.test(char);

function trimMarks(text: string): string {
  const chars = [...text];
  let start = 0;
  let end = chars.length;
  while (start < end && (/^\s$/u.test(chars[start]) || EDGE_MARKS.includes(chars[start])))
    start += 1;
  while (end > start && (/^\s$/u.test(chars[end - 1]) || TRAILING_MARKS.includes(chars[end - 1])))
    end -= 1;
  return chars.slice(start, end).join('').trim();
}

/** The text without separators, lower-cased, with each folded code unit's source span. */
function fold(text: string): { folded: string; spans: { start: number; end: number }[] } {
  let folded = '';
  const spans: { start: number; end: number }[] = [];
  let at = 0;
  for (const char of text) {
    const start = at;
    at += char.length;
    if (isSeparator(char)) continue;
    const lower = char.toLowerCase();
    folded += lower;
    for (let i = 0; i < lower.length; i += 1) spans.push({ start, end: at });
  }
  return { folded, spans };
}

/**
 * The candidate as the plain text writes it, or null: an exact occurrence first, else the
 * stretch whose letters match once case and separators are set aside.
 */
export function matchKeywordInText(plain: string, candidate: string): string | null {
  const phrase = trimMarks(candidate.replace(LEADING_LABEL, ''));
  if (phrase.length < MIN_CANDIDATE) return null;
  if (plain.includes(phrase)) return phrase;

  const wanted = fold(phrase).folded;
  if (wanted.length < MIN_CANDIDATE) return null;
  const source = fold(plain);
  const at = source.folded.indexOf(wanted);
  if (at < 0) return null;
  return plain.slice(source.spans[at].start, source.spans[at + wanted.length - 1].end);
}

/** The reply's phrases found in `plain`, as written there: each once, the first three. */
export function pickKeywords(reply: string, plain: string): string[] {
  const found: string[] = [];
  for (const candidate of parseKeywordReply(reply)) {
    const match = matchKeywordInText(plain, candidate);
    if (match !== null) found.push(match);
  }
  return distinct(found).slice(0, MAX_AI_KEYWORDS);
}
