// A fake WeChat Read agent gateway for the browser and desktop suites. It listens on 127.0.0.1
// (a free port), records every request, and stops by itself after `idleMs` without requests (and
// after `lifetimeMs` in any case). POST /api/agent/gateway reads the JSON body's `api_name` and
// answers from scripted pages:
//   /user/notebooks      the notebook pages in order of `lastSort` (none: the first page)
//   /book/bookmarklist   the bookmark list of `bookId`
//   /review/list/mine    the review pages of `bookid`, in order of `synckey`
// A request without the expected bearer key gets the service's error object. `script(api, reply)`
// replaces the answer of one API: a JSON value, or {status, body} for a raw reply.
import {
  readRequest,
  runAlone,
  sendJson as sendAnyJson,
  requestLog,
  startLoopbackFake,
} from './loopbackFake.mjs';

/** The scripted library: two notebook pages, one book with chapters and notes, one without. */
export function defaultLibrary() {
  return {
    notebooks: [
      {
        books: [
          {
            bookId: 'bk-quiet',
            sort: 300,
            book: { title: '安静的书', author: '' },
            noteCount: 0,
            reviewCount: 0,
          },
          {
            bookId: 'bk-river',
            sort: 200,
            book: { title: '河流的记忆', author: '林远' },
            noteCount: 3,
            reviewCount: 2,
            bookmarkCount: 1,
          },
        ],
        hasMore: true,
      },
      {
        books: [
          {
            bookId: 'bk-notes',
            sort: 100,
            book: { title: 'Field Notes', author: 'A. Writer' },
            noteCount: 1,
          },
        ],
        hasMore: false,
      },
    ],
    bookmarks: {
      'bk-river': {
        chapters: [
          { chapterUid: 1, chapterIdx: 1, title: '第一部', level: 1 },
          { chapterUid: 2, chapterIdx: 2, title: '源头', level: 2 },
          { chapterUid: 3, chapterIdx: 3, title: '<b>入海</b>', level: 2 },
        ],
        updated: [
          { bookmarkId: 'bm-1', chapterUid: 2, markText: '河水从不回头。', createTime: 1700000100 },
          {
            bookmarkId: 'bm-2',
            chapterUid: 3,
            markText: '海是所有河流的&lt;归宿&gt;。',
            createTime: 1700000300,
          },
          {
            bookmarkId: 'bm-3',
            chapterUid: 2,
            markText: '第一行\r\n第二行',
            createTime: 1700000200,
          },
        ],
      },
      'bk-notes': {
        updated: [
          { bookmarkId: 'bm-9', chapterUid: 7, markText: 'Write every day.', createTime: 5 },
        ],
      },
      'bk-quiet': { updated: [] },
    },
    reviews: {
      'bk-river': [
        {
          reviews: [
            {
              review: {
                reviewId: 'rv-1',
                chapterUid: 2,
                abstract: '河水从不回头。',
                content: '像时间一样。\n也像我们。',
                createTime: 1700000150,
              },
            },
          ],
          hasMore: true,
          synckey: 41,
        },
        {
          reviews: [
            {
              review: {
                reviewId: 'rv-2',
                chapterName: '后记',
                content: '读完了。',
                createTime: 1700000400,
              },
            },
          ],
          hasMore: false,
          synckey: 42,
        },
      ],
    },
  };
}

export async function startFakeWereadGateway({
  apiKey = 'wrk-fake-gateway-key',
  library = defaultLibrary(),
  idleMs = 120_000,
  lifetimeMs = 600_000,
} = {}) {
  const log = requestLog();
  const scripts = new Map();

  const sendJson = (res, status, value) =>
    sendAnyJson(res, status, value, { 'Content-Type': 'application/json; charset=utf-8' });

  function answer(body) {
    const api = body.api_name;
    if (api === '/user/notebooks') {
      const at =
        body.lastSort === undefined
          ? 0
          : library.notebooks.findIndex((p) => p.books.at(-1)?.sort === body.lastSort) + 1;
      return { errcode: 0, data: library.notebooks[at] ?? { books: [], hasMore: false } };
    }
    if (api === '/book/bookmarklist') {
      return { errcode: 0, data: library.bookmarks[body.bookId] ?? { updated: [] } };
    }
    if (api === '/review/list/mine') {
      const pages = library.reviews[body.bookid] ?? [];
      const at = body.synckey === 0 ? 0 : pages.findIndex((p) => p.synckey === body.synckey) + 1;
      return { errcode: 0, data: pages[at] ?? { reviews: [], hasMore: false } };
    }
    return { errcode: -1, errmsg: `unknown api ${String(api)}` };
  }

  const handle = async (req, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    const incoming = await readRequest(req, res, 1024 * 1024);
    if (!incoming) return;
    const { text, body } = incoming;
    log.record({
      method: req.method,
      path: url.pathname,
      authorization: req.headers.authorization ?? null,
      contentType: req.headers['content-type'] ?? null,
      body: body ?? text,
      raw: text,
      at: Date.now(),
    });
    if (req.method !== 'POST' || url.pathname !== '/api/agent/gateway')
      return sendJson(res, 404, { error: 'not found' });
    if (req.headers.authorization !== `Bearer ${apiKey}`) {
      return sendJson(res, 200, { errcode: -2012, errmsg: '登录超时，请重新获取 API Key' });
    }
    if (typeof body !== 'object' || body === null)
      return sendJson(res, 400, { errcode: -1, errmsg: 'bad body' });
    const scripted = scripts.get(body.api_name);
    if (scripted && typeof scripted === 'object' && 'status' in scripted) {
      res.writeHead(scripted.status, { 'Content-Type': 'text/plain; charset=utf-8' });
      res.end(String(scripted.body ?? ''));
      return;
    }
    sendJson(res, 200, scripted !== undefined ? scripted : answer(body));
  };

  const fake = await startLoopbackFake(handle, { idleMs, lifetimeMs });

  return {
    ...fake,
    apiKey,
    /** Every request received so far, oldest first. */
    requests: log.entries,
    log,
    /** Replaces the answer of one API name. */
    script: (api, reply) => scripts.set(api, reply),
    clear: () => {
      log.clear();
      scripts.clear();
    },
  };
}

// Run on its own (the desktop checks): prints {"origin": …, "apiKey": …} on one line. Options:
//   --log FILE  --idle-ms N  --api-key KEY
await runAlone(
  import.meta.url,
  ({ option, idleMs }) =>
    startFakeWereadGateway({
      idleMs,
      ...(option('--api-key') ? { apiKey: option('--api-key') } : {}),
    }),
  (fake) => ({ origin: fake.origin, apiKey: fake.apiKey }),
);
