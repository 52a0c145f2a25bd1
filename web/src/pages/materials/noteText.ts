// Note text: quote lines, chapter groups, and the Markdown document of the picked notes.
import { htmlToText } from './htmlText';
import type { WeReadBook, WeReadNote } from './wereadApi';

/** Every line of the text (reduced once more) as a Markdown quote line. */
export function quoteLines(text: string): string {
  return htmlToText(text)
    .split('\n')
    .map((line) => `> ${line}`)
    .join('\n');
}

export function chapterKey(note: WeReadNote): string {
  return note.chapterPath.join(' / ');
}

export interface ChapterGroup {
  key: string;
  path: string[];
  notes: WeReadNote[];
}

/** Groups by chapter key, in the order of each group's first note; notes keep list order. */
export function groupByChapter(notes: readonly WeReadNote[]): ChapterGroup[] {
  const groups = new Map<string, ChapterGroup>();
  for (const note of notes) {
    const key = chapterKey(note);
    let group = groups.get(key);
    if (!group) {
      group = { key, path: note.chapterPath, notes: [] };
      groups.set(key, group);
    }
    group.notes.push(note);
  }
  return [...groups.values()];
}

function noteEntry(note: WeReadNote): string {
  if (note.type === 'highlight') return quoteLines(note.text);
  const quoted = note.text === '' ? '' : `${quoteLines(note.text)}\n\n`;
  return `${quoted}**我的想法：** ${note.thought ?? ''}`;
}

/** The Markdown document of the picked notes (in list order); its fixed texts are Chinese. */
export function buildNotesMarkdown(book: WeReadBook, notes: readonly WeReadNote[]): string {
  const lines = [`# ${book.title}：划线与笔记`];
  if (book.author !== '') lines.push('', `作者：${book.author}`);
  const sections = groupByChapter(notes).map(
    (group) => `## ${group.key}\n\n${group.notes.map(noteEntry).join('\n\n')}`,
  );
  lines.push('', sections.join('\n\n'));
  return `${lines.join('\n')}\n`;
}
