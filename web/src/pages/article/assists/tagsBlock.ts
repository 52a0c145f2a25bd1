// The tags block at the end of an article: finding it, writing it, and the tag lists that go in.
import { parseKeywordReply } from './keywordReply';

export const TAGS_START = '<!-- quorvel-tags:start -->';
export const TAGS_END = '<!-- quorvel-tags:end -->';
export const MAX_TAGS = 5;
const MIN_TAG = 2;
const MAX_TAG = 20;

/**
 * Where the tags block at the end of `markdown` begins (its line feeds included), or -1. The
 * block ends with an end marker followed only by white space; it begins at the last start
 * marker before that, so a marker quoted earlier in the article never takes text with it.
 */
function tagsBlockStart(markdown: string): number {
  const body = markdown.trimEnd();
  if (!body.endsWith(TAGS_END)) return -1;
  const endAt = body.length - TAGS_END.length;
  if (endAt < TAGS_START.length) return -1;
  let start = markdown.lastIndexOf(TAGS_START, endAt - TAGS_START.length);
  if (start < 0) return -1;
  while (start > 0 && markdown[start - 1] === '\n') start -= 1;
  return start;
}

/** The text without the tags block at its end. */
export function withoutTagsBlock(markdown: string): string {
  const start = tagsBlockStart(markdown);
  return start < 0 ? markdown : markdown.slice(0, start);
}

/** The article as the title and tag requests send it: no tags block, trimmed. */
export function articleContent(markdown: string): string {
  return withoutTagsBlock(markdown).trim();
}

/** The tags block at the end replaced by one holding `tags`; no tags removes it. */
export function writeTagsBlock(markdown: string, tags: string[]): string {
  const body = withoutTagsBlock(markdown).trimEnd();
  if (tags.length === 0) return body;
  const line = tags.map((tag) => `\\#${tag}`).join('\u3000');
  return `${body}\n\n${TAGS_START}\n${line}\n${TAGS_END}\n`;
}

// Trimmed first, so that the marks of a piece such as " #tag" are leading ones.
const withoutHashes = (text: string) => text.trim().replace(/^#+\s*/, '');
const tagLength = (tag: string) => tag.length >= MIN_TAG && tag.length <= MAX_TAG;

/** Tags as they are written: no leading "#", 2 to 20 characters, each once, the first five. */
export function cleanTags(items: string[]): string[] {
  return [...new Set(items.map(withoutHashes).filter(tagLength))].slice(0, MAX_TAGS);
}

/** The tags of a model's reply: its phrases without "#", 2 to 20 characters, the first five. */
export function parseTagReply(reply: string): string[] {
  return parseKeywordReply(reply).map(withoutHashes).filter(tagLength).slice(0, MAX_TAGS);
}

/** The manual tag field cut at 、，,；; and line feeds. */
export function splitTagInput(input: string): string[] {
  return input.split(/[、，,；;\n]+/);
}
