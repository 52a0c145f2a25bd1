// WeChat Read through the back end's gateway command: the book list, one book's highlights and
// thoughts, and the reading of each reply. Replies are outside data: every field is checked
// before use, and a field of the wrong kind counts as missing.
import { invokeCommand } from '../../bridge/commands';
import { isPlainObject } from '../../store/persistence';
import { htmlToText } from './htmlText';

/** An id as the service sends it: a text, or a number (kept as is, never saved). */
export type WeReadId = string | number;

export interface WeReadBook {
  bookId: WeReadId;
  title: string;
  author: string;
  cover?: string;
  noteCount: number;
  reviewCount: number;
  bookmarkCount: number;
}

export type NoteType = 'highlight' | 'thought';

export interface WeReadNote {
  id: WeReadId;
  type: NoteType;
  chapterPath: string[];
  text: string;
  thought?: string;
  createTime?: number;
}

/** Sends one gateway request; resolves with the reply, rejects with the command's message. */
export type WeReadCall = (apiName: string, params: Record<string, unknown>) => Promise<unknown>;

export const UNTITLED_BOOK = '未命名书籍';
export const UNSORTED_CHAPTER = '未分章节';
export const OWN_THOUGHTS_CHAPTER = '我的想法与点评';
/** A chapter with neither a title, an index nor an id. */
export const UNNAMED_CHAPTER = '未命名章节';

export const PAGE_SIZE = 100;
export const MAX_PAGE_REQUESTS = 50;
/** Deeper chapter levels are treated as this one, so a wild level cannot grow a path without end. */
export const MAX_CHAPTER_LEVEL = 64;

/** `weread_call`; the reply is its `data` member when that is a non-null object, else the whole. */
export async function wereadCall(
  apiName: string,
  params: Record<string, unknown>,
): Promise<unknown> {
  const result = await invokeCommand<unknown>('weread_call', { apiName, params });
  if (isPlainObject(result) || Array.isArray(result)) {
    const data = (result as Record<string, unknown>).data;
    if (typeof data === 'object' && data !== null) return data;
  }
  return result;
}

// ---- Reading reply values ----

function field(value: unknown, name: string): unknown {
  return isPlainObject(value) && Object.prototype.hasOwnProperty.call(value, name)
    ? value[name]
    : undefined;
}

function listField(value: unknown, name: string): unknown[] {
  const list = field(value, name);
  return Array.isArray(list) ? list : [];
}

function textField(value: unknown, name: string): string {
  const text = field(value, name);
  return typeof text === 'string' ? text : '';
}

function numberField(value: unknown, name: string): number | undefined {
  const number = field(value, name);
  return typeof number === 'number' && Number.isFinite(number) ? number : undefined;
}

function countField(value: unknown, name: string): number {
  const count = numberField(value, name);
  return count === undefined || count < 0 ? 0 : count;
}

/** A usable id: a non-empty text or a finite number. */
function idField(value: unknown, name: string): WeReadId | undefined {
  const id = field(value, name);
  if (typeof id === 'string' && id !== '') return id;
  if (typeof id === 'number' && Number.isFinite(id)) return id;
  return undefined;
}

/** A paging marker (`sort`, `synckey`): a number or a text; anything else counts as missing. */
function markerField(value: unknown, name: string): string | number | undefined {
  const marker = field(value, name);
  if (typeof marker === 'string') return marker;
  if (typeof marker === 'number' && Number.isFinite(marker)) return marker;
  return undefined;
}

// ---- Book list ----

/** One `/user/notebooks` item as a book, or none when it carries no book id. */
export function readBook(item: unknown): WeReadBook | null {
  const book = field(item, 'book');
  const bookId = idField(item, 'bookId') ?? idField(book, 'bookId');
  if (bookId === undefined) return null;
  const title = textField(book, 'title').trim();
  const cover = textField(book, 'cover');
  return {
    bookId,
    title: title === '' ? UNTITLED_BOOK : title,
    author: textField(book, 'author').trim(),
    ...(cover !== '' ? { cover } : {}),
    noteCount: countField(item, 'noteCount'),
    reviewCount: countField(item, 'reviewCount'),
    bookmarkCount: countField(item, 'bookmarkCount'),
  };
}

export function noteTotal(book: WeReadBook): number {
  return book.noteCount + book.reviewCount + book.bookmarkCount;
}

/** Every book that carries notes, most notes first (ties keep the service's order). */
export async function listWeReadNotebooks(call: WeReadCall = wereadCall): Promise<WeReadBook[]> {
  const books: WeReadBook[] = [];
  let lastSort: string | number | undefined;
  for (let request = 0; request < MAX_PAGE_REQUESTS; request += 1) {
    const params: Record<string, unknown> = { count: PAGE_SIZE };
    if (lastSort !== undefined) params.lastSort = lastSort;
    const reply = await call('/user/notebooks', params);
    const items = listField(reply, 'books');
    for (const item of items) {
      const book = readBook(item);
      if (book) books.push(book);
    }
    if (field(reply, 'hasMore') !== true || items.length === 0) break;
    const next = markerField(items[items.length - 1], 'sort');
    if (next === undefined || next === lastSort) break;
    lastSort = next;
  }
  // Array.prototype.sort is stable.
  return books.sort((a, b) => noteTotal(b) - noteTotal(a));
}

// ---- One book ----

/** The raw review items of the user's thoughts on one book. */
export async function listMyReviews(
  bookId: WeReadId,
  call: WeReadCall = wereadCall,
): Promise<unknown[]> {
  const reviews: unknown[] = [];
  let synckey: string | number = 0;
  for (let request = 0; request < MAX_PAGE_REQUESTS; request += 1) {
    const reply = await call('/review/list/mine', { bookid: bookId, synckey, count: PAGE_SIZE });
    reviews.push(...listField(reply, 'reviews'));
    if (field(reply, 'hasMore') !== true) break;
    const next = markerField(reply, 'synckey');
    if (next === undefined || next === synckey) break;
    synckey = next;
  }
  return reviews;
}

function chapterName(chapter: unknown): string {
  const name = htmlToText(textField(chapter, 'title'));
  if (name !== '') return name;
  const number = markerField(chapter, 'chapterIdx') ?? markerField(chapter, 'chapterUid');
  return number === undefined ? UNNAMED_CHAPTER : `第 ${number} 章`;
}

function chapterLevel(chapter: unknown): number {
  const level = numberField(chapter, 'level');
  if (level === undefined || level < 1) return 1;
  return Math.min(Math.floor(level), MAX_CHAPTER_LEVEL);
}

/** The path of every chapter id, from the top level down; skipped levels get empty names. */
export function chapterPaths(chapters: readonly unknown[]): Map<WeReadId, string[]> {
  const paths = new Map<WeReadId, string[]>();
  const names: string[] = [];
  for (const chapter of chapters) {
    const level = chapterLevel(chapter);
    while (names.length < level - 1) names.push('');
    names.length = level - 1;
    names.push(chapterName(chapter));
    const uid = idField(chapter, 'chapterUid');
    if (uid !== undefined) paths.set(uid, [...names]);
  }
  return paths;
}

function pathOf(paths: Map<WeReadId, string[]>, item: unknown): string[] | undefined {
  const uid = idField(item, 'chapterUid');
  return uid === undefined ? undefined : paths.get(uid);
}

function createTimeOf(item: unknown): number | undefined {
  return numberField(item, 'createTime');
}

/** The notes of one book from its three replies, ordered by creation time. */
export function readBookNotes(
  bookmarkReply: unknown,
  chapterReply: unknown,
  reviews: readonly unknown[],
): WeReadNote[] {
  const infoChapters = listField(chapterReply, 'chapters');
  const chapters = infoChapters.length > 0 ? infoChapters : listField(bookmarkReply, 'chapters');
  const paths = chapterPaths(chapters);
  const notes: WeReadNote[] = [];

  listField(bookmarkReply, 'updated').forEach((item, index) => {
    const text = htmlToText(textField(item, 'markText'));
    if (text === '') return;
    const createTime = createTimeOf(item);
    notes.push({
      id: idField(item, 'bookmarkId') ?? `highlight-${index}-${createTime ?? 0}`,
      type: 'highlight',
      chapterPath: pathOf(paths, item) ?? [UNSORTED_CHAPTER],
      text,
      ...(createTime !== undefined ? { createTime } : {}),
    });
  });

  reviews.forEach((entry, index) => {
    const review = field(entry, 'review');
    const thought = htmlToText(textField(review, 'content'));
    if (thought === '') return;
    const createTime = createTimeOf(review);
    const named = htmlToText(textField(review, 'chapterName'));
    notes.push({
      id: idField(review, 'reviewId') ?? `thought-${index}-${createTime ?? 0}`,
      type: 'thought',
      chapterPath: pathOf(paths, review) ?? [named === '' ? OWN_THOUGHTS_CHAPTER : named],
      text: htmlToText(textField(review, 'abstract')),
      thought,
      ...(createTime !== undefined ? { createTime } : {}),
    });
  });

  return notes.sort((a, b) => (a.createTime ?? 0) - (b.createTime ?? 0));
}

/**
 * Loads one book's notes: the bookmark list, the chapter info and the thoughts at once. The
 * chapter-info request is refused by the back end; its failure means no chapter list. A
 * failure of either other request fails the load.
 */
export async function loadBookNotes(
  book: WeReadBook,
  call: WeReadCall = wereadCall,
): Promise<WeReadNote[]> {
  const [bookmarks, chapterInfo, reviews] = await Promise.all([
    call('/book/bookmarklist', { bookId: book.bookId }),
    call('/book/chapterinfo', { bookId: book.bookId }).catch(() => null),
    listMyReviews(book.bookId, call),
  ]);
  return readBookNotes(bookmarks, chapterInfo, reviews);
}
