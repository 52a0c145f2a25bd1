// Title replies: the ranked candidates of a model's JSON answer, and the edit that puts one of
// them in place of the article's main heading.
import { cleanModelReply } from '../../../services/replyCleaners';
import { readReplyJson, UnreadableReplyError } from '../../../services/replyForm';

export interface TitleCandidate {
  title: string;
  style: string;
  reason: string;
}

export const MAX_TITLE_CANDIDATES = 5;
const MIN_TITLE = 4;
const MAX_TITLE = 80;

/** A title reply that is the JSON value null. */
export { UnreadableReplyError as TitleReplyError };

const trimmedText = (value: unknown) => (typeof value === 'string' ? value.trim() : '');
const withoutHashes = (text: string) => text.replace(/^#+\s*/, '');

/**
 * The candidates of a reply, in reply order. A reply that is no JSON fails with the JSON reader's
 * own text; the value null with `UnreadableReplyError`.
 */
export function parseTitleReply(reply: string): TitleCandidate[] {
  const cleaned = cleanModelReply(reply);
  const open = cleaned.indexOf('{');
  const close = cleaned.lastIndexOf('}');
  const json = open >= 0 && close > open ? cleaned.slice(open, close + 1) : cleaned;
  const value = readReplyJson(json);
  if (value === null) throw new UnreadableReplyError(cleaned);

  const titles =
    typeof value === 'object' && !Array.isArray(value)
      ? (value as { titles?: unknown }).titles
      : undefined;
  if (!Array.isArray(titles)) return [];
  const candidates: TitleCandidate[] = [];
  for (const item of titles) {
    if (item === null || typeof item !== 'object' || Array.isArray(item)) continue;
    const { title, style, reason } = item as Record<string, unknown>;
    const candidate = {
      title: withoutHashes(trimmedText(title)),
      style: trimmedText(style),
      reason: trimmedText(reason),
    };
    if (candidate.title.length >= MIN_TITLE && candidate.title.length <= MAX_TITLE)
      candidates.push(candidate);
  }
  return candidates.slice(0, MAX_TITLE_CANDIDATES);
}

/** "# x": one "#", blank space, then text. "## x" and "#x" are not level-1 headings. */
const LEVEL_ONE = /^\s*#[^\S\r\n]+\S/;

interface LineSpan {
  start: number;
  /** End of the line's text, before its line break. */
  end: number;
}

function* lines(text: string): Generator<LineSpan> {
  let start = 0;
  for (;;) {
    const feed = text.indexOf('\n', start);
    const stop = feed < 0 ? text.length : feed;
    yield { start, end: stop > start && text[stop - 1] === '\r' ? stop - 1 : stop };
    if (feed < 0) return;
    start = feed + 1;
  }
}

/** The first level-1 heading line outside fenced code, as the renderer reads fences. */
function firstMainHeading(markdown: string): LineSpan | null {
  let inCode = false;
  for (const line of lines(markdown)) {
    const trimmed = markdown.slice(line.start, line.end).trim();
    if (inCode) {
      if (trimmed === '```') inCode = false;
      continue;
    }
    if (trimmed.startsWith('```')) {
      inCode = true;
      continue;
    }
    if (LEVEL_ONE.test(markdown.slice(line.start, line.end))) return line;
  }
  return null;
}

/**
 * Puts "# title" in place of the first level-1 heading line (with the blank lines directly
 * before it), or before the text with one blank line when there is none.
 */
export function replaceMainHeading(markdown: string, title: string): string {
  const heading = `# ${title.trim()}`;
  const line = firstMainHeading(markdown);
  if (!line) return `${heading}\n\n${markdown.trimStart()}`;
  let start = line.start;
  while (start > 0 && /\s/.test(markdown[start - 1])) start -= 1;
  // Blank lines before the heading go with it; the line break ending the text before stays.
  if (start > 0) start = markdown.indexOf('\n', start) + 1;
  return markdown.slice(0, start) + heading + markdown.slice(line.end);
}
