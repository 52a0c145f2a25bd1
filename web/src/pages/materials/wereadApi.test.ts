// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../../testing/fakeBridge';
import {
  chapterPaths,
  listMyReviews,
  listWeReadNotebooks,
  loadBookNotes,
  readBook,
  readBookNotes,
  wereadCall,
  type WeReadCall,
} from './wereadApi';

/** A gateway that answers each API from its own list of replies (the last one repeats). */
function scripted(replies: Record<string, unknown[]>) {
  const sent: { apiName: string; params: Record<string, unknown> }[] = [];
  const used: Record<string, number> = {};
  const call: WeReadCall = async (apiName, params) => {
    sent.push({ apiName, params });
    const list = replies[apiName];
    if (!list) throw '不支持该微信读书接口';
    const at = Math.min(used[apiName] ?? 0, list.length - 1);
    used[apiName] = (used[apiName] ?? 0) + 1;
    const reply = list[at];
    if (reply instanceof Error) throw reply.message;
    return reply;
  };
  return { call, sent };
}

const item = (bookId: string, sort: unknown, counts = [1, 0, 0]) => ({
  bookId,
  sort,
  book: { title: `Book ${bookId}` },
  noteCount: counts[0],
  reviewCount: counts[1],
  bookmarkCount: counts[2],
});

let bridge: FakeBridge | null = null;
afterEach(() => {
  bridge?.uninstall();
  bridge = null;
});

describe('wereadCall', () => {
  it.each([
    ['an object data member', { data: { books: [] }, errcode: 0 }, { books: [] }],
    ['an array data member', { data: [1, 2] }, [1, 2]],
    ['a null data member', { data: null, books: [] }, { data: null, books: [] }],
    ['a text data member', { data: 'x', hasMore: false }, { data: 'x', hasMore: false }],
    ['no data member', { books: [1] }, { books: [1] }],
    ['a bare value', 7, 7],
  ])('unwraps %s', async (_name, reply, expected) => {
    bridge = installFakeBridge({ weread_call: () => reply });
    await expect(wereadCall('/user/notebooks', { count: 100 })).resolves.toEqual(expected);
    expect(bridge.calls).toEqual([
      { cmd: 'weread_call', args: { apiName: '/user/notebooks', params: { count: 100 } } },
    ]);
  });

  it('rejects with the command message itself', async () => {
    bridge = installFakeBridge({
      weread_call: () => {
        throw '请先配置微信读书 API Key';
      },
    });
    await expect(wereadCall('/user/notebooks', {})).rejects.toBe('请先配置微信读书 API Key');
  });
});

describe('readBook', () => {
  it.each([
    [
      'the item id first',
      { bookId: 'a', book: { bookId: 'b', title: ' T ', author: ' A ' } },
      { bookId: 'a', title: 'T', author: 'A' },
    ],
    [
      'the book id else',
      { book: { bookId: 'b' } },
      { bookId: 'b', title: '未命名书籍', author: '' },
    ],
    ['a blank title', { bookId: 'a', book: { title: '   ' } }, { title: '未命名书籍' }],
    ['a numeric id kept as a number', { bookId: 42 }, { bookId: 42 }],
    [
      'wrong kinds as missing',
      { bookId: 'a', book: { title: 5, author: {}, cover: 3 }, noteCount: '9' },
      { title: '未命名书籍', author: '', noteCount: 0 },
    ],
    [
      'a cover',
      { bookId: 'a', book: { cover: 'https://img.example/c.jpg' } },
      { cover: 'https://img.example/c.jpg' },
    ],
  ])('reads %s', (_name, raw, expected) => {
    expect(readBook(raw)).toMatchObject(expected);
  });

  it.each([
    ['no id anywhere', { book: { title: 'x' } }],
    ['an empty id', { bookId: '' }],
    ['an object id', { bookId: { id: 1 } }],
    ['not an object', 'book'],
    ['null', null],
  ])('skips an item with %s', (_name, raw) => {
    expect(readBook(raw)).toBeNull();
  });
});

describe('listWeReadNotebooks paging', () => {
  it.each([
    {
      name: 'one page without hasMore',
      pages: [{ books: [item('a', 1)] }],
      requests: [{ count: 100 }],
    },
    {
      name: 'hasMore other than true',
      pages: [{ books: [item('a', 1)], hasMore: 1 }],
      requests: [{ count: 100 }],
    },
    {
      name: 'an empty page even with hasMore',
      pages: [
        { books: [item('a', 5)], hasMore: true },
        { books: [], hasMore: true },
      ],
      requests: [{ count: 100 }, { count: 100, lastSort: 5 }],
    },
    {
      name: 'lastSort from the last raw item, a skipped one included',
      pages: [
        { books: [item('a', 9), { sort: 7, book: {} }], hasMore: true },
        { books: [item('b', 3)], hasMore: false },
      ],
      requests: [{ count: 100 }, { count: 100, lastSort: 7 }],
    },
    {
      name: 'a last item without sort',
      pages: [{ books: [item('a', 9), { bookId: 'b' }], hasMore: true }],
      requests: [{ count: 100 }],
    },
    {
      name: 'a sort equal to the lastSort just sent',
      pages: [
        { books: [item('a', 4)], hasMore: true },
        { books: [item('b', 4)], hasMore: true },
      ],
      requests: [{ count: 100 }, { count: 100, lastSort: 4 }],
    },
  ])('stops on $name', async ({ pages, requests }) => {
    const gateway = scripted({ '/user/notebooks': pages });
    await listWeReadNotebooks(gateway.call);
    expect(gateway.sent.map((s) => s.params)).toEqual(requests);
    expect(gateway.sent.every((s) => s.apiName === '/user/notebooks')).toBe(true);
  });

  it('sends at most 50 requests', async () => {
    let sort = 0;
    const call: WeReadCall = async () => {
      sort += 1;
      return { books: [item(`b${sort}`, sort)], hasMore: true };
    };
    const books = await listWeReadNotebooks(call);
    expect(sort).toBe(50);
    expect(books).toHaveLength(50);
  });

  it('sorts by the three counts, ties in service order, and skips id-less items', async () => {
    const gateway = scripted({
      '/user/notebooks': [
        {
          books: [
            item('few', 1, [1, 0, 0]),
            item('tieA', 2, [2, 1, 0]),
            { sort: 3 },
            item('many', 4, [5, 5, 5]),
            item('tieB', 5, [0, 0, 3]),
          ],
        },
      ],
    });
    const books = await listWeReadNotebooks(gateway.call);
    expect(books.map((b) => b.bookId)).toEqual(['many', 'tieA', 'tieB', 'few']);
  });

  it.each([
    ['null', null],
    ['a list', [1, 2]],
    ['books that is no list', { books: { a: 1 }, hasMore: true }],
  ])('reads a reply that is %s as no books', async (_name, reply) => {
    const gateway = scripted({ '/user/notebooks': [reply] });
    await expect(listWeReadNotebooks(gateway.call)).resolves.toEqual([]);
    expect(gateway.sent).toHaveLength(1);
  });
});

describe('listMyReviews paging', () => {
  it.each([
    {
      name: 'no hasMore',
      pages: [{ reviews: [1] }],
      synckeys: [0],
      count: 1,
    },
    {
      name: 'a missing synckey',
      pages: [{ reviews: [1], hasMore: true }],
      synckeys: [0],
      count: 1,
    },
    {
      name: 'the same synckey again',
      pages: [
        { reviews: [1], hasMore: true, synckey: 8 },
        { reviews: [2], hasMore: true, synckey: 8 },
      ],
      synckeys: [0, 8],
      count: 2,
    },
    {
      name: 'a synckey of 0 after the first request',
      pages: [{ reviews: [1], hasMore: true, synckey: 0 }],
      synckeys: [0],
      count: 1,
    },
    {
      name: 'hasMore false on the third page',
      pages: [
        { reviews: [1], hasMore: true, synckey: 5 },
        { reviews: [2, 3], hasMore: true, synckey: 6 },
        { hasMore: false, synckey: 7 },
      ],
      synckeys: [0, 5, 6],
      count: 3,
    },
  ])('stops on $name', async ({ pages, synckeys, count }) => {
    const gateway = scripted({ '/review/list/mine': pages });
    const reviews = await listMyReviews('b1', gateway.call);
    expect(reviews).toHaveLength(count);
    expect(gateway.sent.map((s) => s.params)).toEqual(
      synckeys.map((synckey) => ({ bookid: 'b1', synckey, count: 100 })),
    );
  });

  it('sends at most 50 requests', async () => {
    let key = 0;
    const call: WeReadCall = async () => ({ reviews: [{}], hasMore: true, synckey: ++key });
    await expect(listMyReviews('b', call)).resolves.toHaveLength(50);
    expect(key).toBe(50);
  });
});

describe('chapterPaths', () => {
  const ch = (chapterUid: unknown, title: unknown, level?: unknown, chapterIdx?: unknown) => ({
    chapterUid,
    title,
    ...(level !== undefined ? { level } : {}),
    ...(chapterIdx !== undefined ? { chapterIdx } : {}),
  });
  it.each([
    [
      'levels down and back up',
      [ch(1, '一', 1), ch(2, '甲', 2), ch(3, '子', 3), ch(4, '乙', 2), ch(5, '二', 1)],
      { 1: ['一'], 2: ['一', '甲'], 3: ['一', '甲', '子'], 4: ['一', '乙'], 5: ['二'] },
    ],
    [
      'a missing or low level as 1',
      [ch(1, 'A'), ch(2, 'B', 0), ch(3, 'C', 2)],
      { 1: ['A'], 2: ['B'], 3: ['B', 'C'] },
    ],
    [
      'skipped levels filled with empty names',
      [ch(1, 'A', 1), ch(2, 'D', 4)],
      { 1: ['A'], 2: ['A', '', '', 'D'] },
    ],
    ['a first chapter at level 2', [ch(1, 'X', 2)], { 1: ['', 'X'] }],
    ['a name from markup', [ch(1, '<b>第一</b>&amp;章')], { 1: ['第一&章'] }],
    ['a blank title numbered by its index', [ch(1, '  ', 1, 3)], { 1: ['第 3 章'] }],
    ['a blank title numbered by its id without index', [ch(9, '')], { 9: ['第 9 章'] }],
    ['no title, index nor id', [{ level: 1 }, ch(2, 'B', 2)], { 2: ['未命名章节', 'B'] }],
  ])('builds %s', (_name, chapters, expected) => {
    expect(Object.fromEntries(chapterPaths(chapters))).toEqual(expected);
  });

  it('bounds a wild level', () => {
    const path = chapterPaths([ch(1, 'deep', 1e9)]).get(1)!;
    expect(path.length).toBeLessThanOrEqual(64);
    expect(path[path.length - 1]).toBe('deep');
  });
});

describe('book notes', () => {
  const chapters = [
    { chapterUid: 10, title: '第一章', level: 1 },
    { chapterUid: 11, title: '一节', level: 2 },
  ];

  it('reads highlights and thoughts with paths, ids and the time order', () => {
    const bookmarks = {
      chapters,
      updated: [
        { bookmarkId: 'bm1', chapterUid: 11, markText: '第二条', createTime: 300 },
        { chapterUid: 10, markText: '  ', createTime: 1 },
        { chapterUid: 99, markText: '无章节', createTime: 100 },
        { markText: 'a<br>b', createTime: 300 },
        { bookmarkId: 'bm5', chapterUid: 10, markText: '没有时间' },
      ],
    };
    const reviews = [
      {
        review: {
          reviewId: 'r1',
          chapterUid: 10,
          content: '想法一',
          abstract: '摘录',
          createTime: 300,
        },
      },
      { review: { chapterUid: 77, chapterName: '<i>外章</i>', content: '想法二', createTime: 50 } },
      { review: { content: '想法三' } },
      { review: { content: '', abstract: '只有摘录' } },
      'not a review',
    ];
    const notes = readBookNotes(bookmarks, null, reviews);
    expect(notes.map((n) => [n.id, n.type, n.chapterPath.join(' / '), n.text, n.thought])).toEqual([
      ['bm5', 'highlight', '第一章', '没有时间', undefined],
      ['thought-2-0', 'thought', '我的想法与点评', '', '想法三'],
      ['thought-1-50', 'thought', '外章', '', '想法二'],
      ['highlight-2-100', 'highlight', '未分章节', '无章节', undefined],
      ['bm1', 'highlight', '第一章 / 一节', '第二条', undefined],
      ['highlight-3-300', 'highlight', '未分章节', 'ab', undefined],
      ['r1', 'thought', '第一章', '摘录', '想法一'],
    ]);
  });

  it('prefers a non-empty chapter-info list over the bookmark list chapters', () => {
    const bookmarks = { chapters, updated: [{ chapterUid: 10, markText: 'x' }] };
    const info = { chapters: [{ chapterUid: 10, title: '别名' }] };
    expect(readBookNotes(bookmarks, info, [])[0].chapterPath).toEqual(['别名']);
    expect(readBookNotes(bookmarks, { chapters: [] }, [])[0].chapterPath).toEqual(['第一章']);
  });

  it('loads three requests at once and ignores the refused chapter info', async () => {
    const gateway = scripted({
      '/book/bookmarklist': [
        { chapters, updated: [{ chapterUid: 11, markText: 'h', createTime: 2 }] },
      ],
      '/review/list/mine': [
        { reviews: [{ review: { chapterUid: 10, content: 't', createTime: 1 } }] },
      ],
    });
    const notes = await loadBookNotes(readBook({ bookId: 'B7' })!, gateway.call);
    expect(gateway.sent).toEqual([
      { apiName: '/book/bookmarklist', params: { bookId: 'B7' } },
      { apiName: '/book/chapterinfo', params: { bookId: 'B7' } },
      { apiName: '/review/list/mine', params: { bookid: 'B7', synckey: 0, count: 100 } },
    ]);
    expect(notes.map((n) => n.chapterPath)).toEqual([['第一章'], ['第一章', '一节']]);
  });

  it.each([
    [
      'the bookmark list',
      {
        '/book/bookmarklist': [new Error('微信读书 HTTP 502 Bad Gateway: x')],
        '/review/list/mine': [{}],
      },
      '微信读书 HTTP 502 Bad Gateway: x',
    ],
    [
      'the thoughts',
      { '/book/bookmarklist': [{}], '/review/list/mine': [new Error('登录过期（-2012）')] },
      '登录过期（-2012）',
    ],
  ])('fails the load when %s fails', async (_name, replies, message) => {
    const gateway = scripted(replies);
    await expect(loadBookNotes(readBook({ bookId: 'B' })!, gateway.call)).rejects.toBe(message);
  });
});
