// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  normaliseSelection,
  readSelection,
  saveSelection,
  WEREAD_STATE_KEY,
} from './importSelection';
import { canOutput, createImporter, visibleBooks, type ImporterServices } from './importerStore';
import type { WeReadBook } from './wereadApi';

describe('stored selection', () => {
  beforeEach(() => localStorage.clear());

  it.each([
    ['not an object', 5, { query: '', selectedBookId: null, selectedNoteIds: [] }],
    ['null', null, { query: '', selectedBookId: null, selectedNoteIds: [] }],
    ['a list', ['q'], { query: '', selectedBookId: null, selectedNoteIds: [] }],
    [
      'wrong kinds',
      { query: 1, selectedBookId: 7, selectedNoteIds: 'a' },
      { query: '', selectedBookId: null, selectedNoteIds: [] },
    ],
    [
      'non-text ids dropped',
      { query: 'q', selectedBookId: 'b', selectedNoteIds: ['a', 2, null, 'c', {}] },
      { query: 'q', selectedBookId: 'b', selectedNoteIds: ['a', 'c'] },
    ],
    [
      'a null book',
      { selectedBookId: null },
      { query: '', selectedBookId: null, selectedNoteIds: [] },
    ],
  ])('normalises %s', (_name, stored, expected) => {
    expect(normaliseSelection(stored)).toEqual(expected);
  });

  it.each([
    ['not JSON', '{oops'],
    ['JSON null', 'null'],
    ['an envelope of another store', '{"state":{"query":"x"},"version":0}'],
  ])('reads %s as defaults', (_name, text) => {
    localStorage.setItem(WEREAD_STATE_KEY, text);
    expect(readSelection()).toEqual({ query: '', selectedBookId: null, selectedNoteIds: [] });
  });

  it('writes the whole normalised object with the change laid over it', () => {
    localStorage.setItem(
      WEREAD_STATE_KEY,
      JSON.stringify({ query: 'old', selectedBookId: 3, selectedNoteIds: ['n', 4], extra: 1 }),
    );
    saveSelection({ selectedNoteIds: ['x'] });
    expect(JSON.parse(localStorage.getItem(WEREAD_STATE_KEY)!)).toEqual({
      query: 'old',
      selectedBookId: null,
      selectedNoteIds: ['x'],
    });
  });
});

// ---- The importer over a scripted gateway ----

interface Gate {
  promise: Promise<void>;
  open: () => void;
}

function gate(): Gate {
  let open = () => undefined as void;
  const promise = new Promise<void>((ok) => {
    open = ok;
  });
  return { promise, open };
}

const BOOKS = {
  books: [
    {
      bookId: 'b1',
      sort: 2,
      book: { title: '第一本', author: '甲' },
      noteCount: 2,
      reviewCount: 1,
    },
    { bookId: 'b2', sort: 1, book: { title: 'Second', author: 'Ann' }, noteCount: 1 },
  ],
};

const NOTES: Record<string, unknown> = {
  b1: {
    chapters: [
      { chapterUid: 1, title: '一', level: 1 },
      { chapterUid: 2, title: '二', level: 1 },
    ],
    updated: [
      { bookmarkId: 'h1', chapterUid: 1, markText: '划线一', createTime: 1 },
      { bookmarkId: 'h2', chapterUid: 2, markText: '划线二', createTime: 2 },
      { bookmarkId: 'h3', chapterUid: 1, markText: '划线三', createTime: 3 },
    ],
  },
  b2: { updated: [{ bookmarkId: 'x1', markText: 'only', createTime: 1 }] },
};

function services(
  options: {
    status?: boolean | string;
    gates?: Record<string, Gate>;
    fail?: Record<string, string>;
  } = {},
) {
  const sent: string[] = [];
  const impl: ImporterServices = {
    keyStatus: async () => {
      if (typeof options.status === 'string') throw options.status;
      return options.status ?? true;
    },
    call: async (apiName, params) => {
      const id = String(params.bookId ?? params.bookid ?? '');
      sent.push(`${apiName} ${id}`.trim());
      const failure = options.fail?.[`${apiName} ${id}`.trim()] ?? options.fail?.[apiName];
      await options.gates?.[`${apiName} ${id}`.trim()]?.promise;
      if (failure) throw failure;
      if (apiName === '/user/notebooks') return BOOKS;
      if (apiName === '/book/bookmarklist') return NOTES[id] ?? {};
      if (apiName === '/review/list/mine') return { reviews: [] };
      throw '不支持该微信读书接口';
    },
  };
  return { impl, sent };
}

// One importer for the file; each opening talks to the fake it is given.
let talkingTo: ImporterServices;
const importer = createImporter({
  keyStatus: () => talkingTo.keyStatus(),
  call: (apiName, params) => talkingTo.call(apiName, params),
});
const {
  backToBooks,
  closeImporter,
  openBook,
  pickAll,
  refreshBooks,
  setQuery,
  takeOutput,
  toggleChapter,
  toggleNote,
  useStore: useImporterStore,
} = importer;
const openImporter = (fake: ImporterServices) => {
  talkingTo = fake;
  return importer.openImporter();
};

const state = () => useImporterStore.getState();
const stored = () => JSON.parse(localStorage.getItem(WEREAD_STATE_KEY) ?? 'null');
const bookOf = (id: string) => state().books.find((b) => b.bookId === id) as WeReadBook;

describe('importer', () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => closeImporter());

  it('not connected: shows the notice and sends no gateway call', async () => {
    const fake = services({ status: false });
    await openImporter(fake.impl);
    expect(state().status).toBe('disconnected');
    expect(state().error).toBe('');
    expect(fake.sent).toEqual([]);
  });

  it('a failed status counts as not connected and shows its text', async () => {
    const fake = services({ status: '无法访问系统凭据库: locked' });
    await openImporter(fake.impl);
    expect(state()).toMatchObject({ status: 'disconnected', error: '无法访问系统凭据库: locked' });
    expect(fake.sent).toEqual([]);
  });

  it('connected: loads the list sorted, with the saved query in the search', async () => {
    localStorage.setItem(WEREAD_STATE_KEY, JSON.stringify({ query: 'ann' }));
    await openImporter(services().impl);
    expect(state()).toMatchObject({
      status: 'connected',
      busy: false,
      query: 'ann',
      openBook: null,
    });
    expect(state().books.map((b) => b.bookId)).toEqual(['b1', 'b2']);
    expect(visibleBooks(state().books, state().query).map((b) => b.bookId)).toEqual(['b2']);
  });

  it.each([
    ['blank shows all', '  ', ['b1', 'b2']],
    ['title and author joined by a blank', 'second ann', ['b2']],
    ['trimmed and lower-cased', '  SECOND ', ['b2']],
    ['author', '甲', ['b1']],
    ['nothing', 'zzz', []],
  ])('search: %s', async (_name, query, ids) => {
    await openImporter(services().impl);
    setQuery(query);
    expect(visibleBooks(state().books, state().query).map((b) => b.bookId)).toEqual(ids);
    expect(stored().query).toBe(query);
  });

  it('restores the saved book and drops saved ids that no longer exist', async () => {
    localStorage.setItem(
      WEREAD_STATE_KEY,
      JSON.stringify({ selectedBookId: 'b1', selectedNoteIds: ['h3', 'gone', 'h1'] }),
    );
    await openImporter(services().impl);
    expect(state().openBook?.bookId).toBe('b1');
    expect([...state().picked].sort()).toEqual(['h1', 'h3']);
    expect(stored()).toEqual({ query: '', selectedBookId: 'b1', selectedNoteIds: ['h1', 'h3'] });
  });

  it('leaves a saved selection whose book is gone untouched', async () => {
    const saved = { query: '', selectedBookId: 'old', selectedNoteIds: ['n1'] };
    localStorage.setItem(WEREAD_STATE_KEY, JSON.stringify(saved));
    await openImporter(services().impl);
    expect(state().openBook).toBeNull();
    expect(stored()).toEqual(saved);
  });

  it('picking saves at once; the chapter box picks all, then unpicks all', async () => {
    await openImporter(services().impl);
    await openBook(bookOf('b1'));
    expect(stored()).toMatchObject({ selectedBookId: 'b1', selectedNoteIds: [] });
    toggleNote('h3');
    expect(stored().selectedNoteIds).toEqual(['h3']);
    toggleChapter('一');
    expect(stored().selectedNoteIds).toEqual(['h1', 'h3']);
    toggleChapter('一');
    expect(stored().selectedNoteIds).toEqual([]);
    pickAll();
    expect(stored().selectedNoteIds).toEqual(['h1', 'h2', 'h3']);
  });

  it('output: the picked notes in list order, grouped by chapter', async () => {
    await openImporter(services().impl);
    await openBook(bookOf('b1'));
    expect(canOutput(state())).toBe(false);
    toggleNote('h3');
    toggleNote('h2');
    expect(canOutput(state())).toBe(true);
    expect(takeOutput()).toBe(
      '# 第一本：划线与笔记\n\n作者：甲\n\n## 二\n\n> 划线二\n\n## 一\n\n> 划线三\n',
    );
  });

  it('a failed book load shows the message and keeps the list view', async () => {
    const fake = services({
      fail: { '/book/bookmarklist b2': '微信读书 HTTP 500 Internal Server Error: boom' },
    });
    await openImporter(fake.impl);
    await openBook(bookOf('b2'));
    expect(state()).toMatchObject({
      openBook: null,
      busy: false,
      error: '微信读书 HTTP 500 Internal Server Error: boom',
    });
    expect(state().books).toHaveLength(2);
  });

  it('a failed refresh keeps the list shown before', async () => {
    const fake = services();
    await openImporter(fake.impl);
    const failing = services({ fail: { '/user/notebooks': '请先配置微信读书 API Key' } });
    fake.impl.call = failing.impl.call;
    await refreshBooks();
    expect(state().books).toHaveLength(2);
    expect(state().error).toBe('请先配置微信读书 API Key');
  });

  it('back clears notes, picks and the error but keeps the saved selection', async () => {
    await openImporter(services().impl);
    await openBook(bookOf('b1'));
    toggleNote('h1');
    useImporterStore.setState({ error: 'old' });
    backToBooks();
    expect(state()).toMatchObject({ openBook: null, notes: [], error: '' });
    expect(state().picked.size).toBe(0);
    expect(stored()).toMatchObject({ selectedBookId: 'b1', selectedNoteIds: ['h1'] });
  });

  it('overlapping loads: the last to finish decides, busy ends with the first', async () => {
    const gates = { '/book/bookmarklist b1': gate(), '/book/bookmarklist b2': gate() };
    await openImporter(services({ gates }).impl);
    const first = openBook(bookOf('b1'));
    const second = openBook(bookOf('b2'));
    gates['/book/bookmarklist b2'].open();
    await second;
    expect(state()).toMatchObject({ busy: false, openBook: { bookId: 'b2' } });
    gates['/book/bookmarklist b1'].open();
    await first;
    expect(state().openBook?.bookId).toBe('b1');
    expect(stored().selectedBookId).toBe('b1');
  });

  it('a load that ends after the page closed changes and writes nothing', async () => {
    const gates = { '/book/bookmarklist b1': gate() };
    await openImporter(services({ gates }).impl);
    const running = openBook(bookOf('b1'));
    closeImporter();
    gates['/book/bookmarklist b1'].open();
    await running;
    expect(state().openBook).toBeNull();
    expect(localStorage.getItem(WEREAD_STATE_KEY)).toBeNull();
  });

  it.each([
    [
      'the book list',
      '/user/notebooks',
      async (fake: ImporterServices) => {
        await openImporter(fake);
      },
    ],
    [
      'a book’s notes',
      '/book/bookmarklist b1',
      async (fake: ImporterServices) => {
        const opening = openImporter(fake);
        await vi.waitFor(() => expect(state().books).toHaveLength(2));
        await openBook(bookOf('b1'));
        await opening;
      },
    ],
  ])(
    'a failure of %s after the page was closed and opened again leaves the new session alone',
    async (_name, call, start) => {
      const late = gate();
      const old = services({ gates: { [call]: late }, fail: { [call]: '网关不可用' } });
      const running = start(old.impl);
      await vi.waitFor(() => expect(old.sent).toContain(call));
      closeImporter();

      const current = gate();
      const fresh = services({ gates: { '/user/notebooks': current } });
      const opening = openImporter(fresh.impl);
      await vi.waitFor(() => expect(fresh.sent).toContain('/user/notebooks'));
      expect(state().busy).toBe(true);

      late.open();
      await running;
      expect(state()).toMatchObject({ busy: true, error: '' });

      current.open();
      await opening;
      expect(state()).toMatchObject({ busy: false, error: '' });
      expect(state().books).toHaveLength(2);
    },
  );
});
