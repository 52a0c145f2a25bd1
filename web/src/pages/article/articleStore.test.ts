// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { BRIDGE_GLOBAL, type BridgeReply } from '../../bridge/shellBridge';
import { closeWindow } from '../../bridge/windowOps';
import { useLangStore } from '../../i18n/langStore';
import { createStore } from 'zustand/vanilla';
import { articleStore, createArticleStore, type ArticleStoreDeps } from './articleStore';
import { RENDER_DELAY_MS } from './renderOnChange';
import type { ThemeMeta } from '../../services/themeTypes';
import { ARTICLE_WORKING_KEY } from '../../store/pages';
import { themeStore } from './theme/themeStore';

type Pending = { cmd: string; args: Record<string, unknown>; answer: (reply: BridgeReply) => void };

/** A desktop bridge whose every call waits until the test answers it. */
function bridge(): Pending[] {
  const pending: Pending[] = [];
  (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL] = {
    invoke: (cmd: string, args: Record<string, unknown>) =>
      new Promise<BridgeReply>((answer) => pending.push({ cmd, args, answer })),
    listen: vi.fn(),
  };
  return pending;
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
const deps = { editor: () => null, logFailure: vi.fn() };
const record = (id: string, primary: string) => ({
  id,
  name: id,
  primary,
  rule_color: '#A7F3D0',
  underline_css: 'font-weight:600;',
});

afterEach(() => {
  useLangStore.setState({ lang: 'zh' });
  vi.restoreAllMocks();
  document.body.innerHTML = '';
  localStorage.clear();
  delete (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL];
});

describe('article store', () => {
  it('opens every session afresh and drops what an earlier one learns late', async () => {
    const pending = bridge();
    const close = articleStore.openArticleSession({ text: '# 草稿', saved: '# 草稿' }, deps);
    articleStore.setText('# 改过');
    articleStore.useStore.setState({
      result: { html: '<p>a</p>', errors: [], warnings: [], leaf_count: 1 },
    });
    void articleStore.copyArticle();
    expect(articleStore.useStore.getState().toast?.message).toBe('复制中…');
    close();
    expect(articleStore.useStore.getState().text).toBe('');
    articleStore.openArticleSession({ text: '# 再次打开', saved: '# 再次打开' }, deps);
    expect(articleStore.useStore.getState()).toMatchObject({
      text: '# 再次打开',
      result: null,
      toast: null,
    });
    // The first session's copy ends now: the open page shows nothing of it.
    pending.find((p) => p.cmd === 'write_article_clipboard')?.answer({ ok: true, value: null });
    await flush();
    expect(articleStore.useStore.getState().toast).toBeNull();
  });
});

/** A store over fakes: every command is recorded and answered at once. */
function fixture(overrides: Partial<ArticleStoreDeps> = {}) {
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  const lang = createStore(() => ({ lang: 'zh' }));
  const theme = createStore(() => ({
    themeId: 'ruvo-green',
    themeRecord: null as ThemeMeta | null,
    edited: false,
  }));
  const deps: ArticleStoreDeps = {
    invoke: async <T>(cmd: string, args: Record<string, unknown>) => {
      calls.push({ cmd, args });
      return (
        cmd === 'gzh_render'
          ? { html: '<p>a</p>', errors: [], warnings: [], leaf_count: 1 }
          : '<html></html>'
      ) as T;
    },
    lang,
    theme,
    beforeWindowClose: () => () => undefined,
    keepWorkingText: () => undefined,
    saveDraftText: () => undefined,
    removeDraft: () => undefined,
    removeWorkingText: () => undefined,
    openTextFile: async () => null,
    saveTextFile: async () => false,
    inlineLocalImages: async (markdown) => markdown,
    storeInlineImages: async (markdown) => markdown,
    pickArticleImage: async () => null,
    storeArticleImage: async (dataUrl) => dataUrl,
    copyArticleHtml: async () => undefined,
    resetAssists: () => undefined,
    ...overrides,
  };
  const store = createArticleStore(deps);
  /** The render requests so far: [markdown, theme id, theme override, preview title]. */
  const renders = () =>
    calls.flatMap(({ cmd, args }, at) => {
      if (cmd !== 'gzh_render') return [];
      const a = args.args as { markdown: string; theme_id: string; theme_override?: ThemeMeta };
      const wrap = calls[at + 1];
      return [[a.markdown, a.theme_id, a.theme_override?.primary, wrap?.args.title]];
    });
  return { store, lang, theme, renders };
}
type StoreFixture = ReturnType<typeof fixture>['store'];

/** A store over fakes whose move of the draft's inline pictures is `storeInlineImages`. */
const storeWithMove = (storeInlineImages: ArticleStoreDeps['storeInlineImages']) =>
  fixture({ storeInlineImages });

describe('the render loop of a session', () => {
  const wait = async (ms: number) => {
    await vi.advanceTimersByTimeAsync(ms);
  };

  afterEach(() => vi.useRealTimers());

  it('renders the inputs of the moment after each change of one, and nothing once closed', async () => {
    vi.useFakeTimers();
    const f = fixture();
    const close = f.store.openArticleSession({ text: '# 一', saved: '# 一' }, deps);
    await wait(RENDER_DELAY_MS);
    expect(f.renders()).toEqual([['# 一', 'ruvo-green', undefined, '公众号文章预览']]);
    expect(f.store.useStore.getState().result?.html).toBe('<p>a</p>');
    f.store.setText('# 二');
    await wait(RENDER_DELAY_MS - 1);
    f.store.showToast('复制中…');
    await wait(1);
    expect(f.renders()).toHaveLength(2);
    f.theme.setState({
      themeRecord: { ...record('ruvo-green', '#000000') } as unknown as ThemeMeta,
      edited: true,
    });
    await wait(RENDER_DELAY_MS);
    f.lang.setState({ lang: 'en' });
    await wait(RENDER_DELAY_MS);
    expect(f.renders().slice(1)).toEqual([
      ['# 二', 'ruvo-green', undefined, '公众号文章预览'],
      ['# 二', 'ruvo-green', '#000000', '公众号文章预览'],
      ['# 二', 'ruvo-green', '#000000', 'Official Account article preview'],
    ]);
    f.store.setText('# 三');
    close();
    f.theme.setState({ themeId: 'tavin-cinnabar' });
    await wait(10 * RENDER_DELAY_MS);
    expect(f.renders()).toHaveLength(4);
  });
});

describe("moving the draft's inline pictures into the store", () => {
  const draft = '# 草稿\n\n![图](data:image/png;base64,AAAA)';
  const moved = '# 草稿\n\n![图](qv-image://one)';

  // The move answers after `meanwhile` has run in the open session.
  it.each([
    ['an untouched draft', () => undefined, moved, moved],
    ['a key typed meanwhile', (s: StoreFixture) => s.setText(`${draft}续`), `${draft}续`, draft],
    [
      'a text typed and taken back meanwhile',
      (s: StoreFixture) => {
        s.setText(`${draft}续`);
        s.setText(draft);
      },
      moved,
      moved,
    ],
  ])('for %s', async (_, meanwhile, text, saved) => {
    let answer: (markdown: string) => void = () => {};
    const { store } = storeWithMove((markdown) => {
      expect(markdown).toBe(draft);
      return new Promise((resolve) => (answer = resolve));
    });
    const close = store.openArticleSession({ text: draft, saved: draft }, deps);
    meanwhile(store);
    answer(moved);
    await flush();
    expect(store.useStore.getState()).toMatchObject({ text, savedText: saved });
    close();
  });

  it('changes nothing once the page is left', async () => {
    let answer: (markdown: string) => void = () => {};
    const { store } = storeWithMove(() => new Promise((resolve) => (answer = resolve)));
    const close = store.openArticleSession({ text: draft, saved: draft }, deps);
    close();
    answer(moved);
    await flush();
    expect(store.useStore.getState().text).toBe('');
  });
});

describe("the text's undo history", () => {
  type Store = ReturnType<typeof fixture>['store'];
  const OPENING = '# 草稿';
  /** One undo or redo whose step the field shows as its input event would: the store's text
   * handed back while the step is applied. */
  const move = (store: Store, direction: 'undo' | 'redo') =>
    store.moveInHistory(direction, (_move, text) => store.editText(text, { kind: 'typing' }))
      ? store.useStore.getState().text
      : null;

  it.each<[string, Partial<ArticleStoreDeps>, (store: Store) => unknown, string | null]>([
    [
      'typing in the field is one step',
      {},
      (store) => {
        store.editText('# 草稿a', { kind: 'typing', before: { start: 4, end: 4 } });
        store.editText('# 草稿ab', { kind: 'typing', before: { start: 5, end: 5 } });
      },
      OPENING,
    ],
    [
      'an import is one step',
      { openTextFile: async () => '# 导入的文章' },
      (store) => store.importMarkdown(),
      OPENING,
    ],
    ['an AI title is one step', {}, (store) => store.setText('# 新标题'), OPENING],
    [
      'a toolbar edit is one step with the field closed',
      {},
      (store) => store.applyEdit({ text: '**# 草稿**', start: 2, end: 6 }),
      OPENING,
    ],
    ['a reset cannot be undone', {}, (store) => store.resetArticle(), null],
  ])('%s', async (_name, overrides, change, undone) => {
    const { store } = fixture(overrides);
    const close = store.openArticleSession({ text: OPENING, saved: OPENING }, deps);
    await change(store);
    const changed = store.useStore.getState().text;
    expect(changed).not.toBe(OPENING);
    expect(move(store, 'undo')).toBe(undone);
    if (undone !== null) expect(move(store, 'redo')).toBe(changed);
    close();
  });

  it('starts afresh with each session', () => {
    const { store } = fixture();
    const close = store.openArticleSession({ text: OPENING, saved: OPENING }, deps);
    store.setText('# 改过');
    close();
    const again = store.openArticleSession({ text: '# 再次', saved: '# 再次' }, deps);
    expect(move(store, 'undo')).toBeNull();
    expect(store.useStore.getState().text).toBe('# 再次');
    again();
  });

  it('keeps what was undone until a new edit', () => {
    const { store } = fixture();
    const close = store.openArticleSession({ text: 'a', saved: 'a' }, deps);
    store.setText('ab');
    store.setText('abc');
    expect([move(store, 'undo'), move(store, 'undo'), move(store, 'undo')]).toEqual([
      'ab',
      'a',
      null,
    ]);
    expect(move(store, 'redo')).toBe('ab');
    store.editText('abX', { kind: 'typing' });
    expect(move(store, 'redo')).toBeNull();
    expect(move(store, 'undo')).toBe('ab');
    close();
  });
});

describe('closing the window from the title bar', () => {
  it('stores the typing of the last moment before the close is asked for', () => {
    const pending = bridge();
    const close = articleStore.openArticleSession({ text: '# 草稿', saved: '# 草稿' }, deps);
    articleStore.setText('# 草稿\n\n最后一句');
    expect(localStorage.getItem(ARTICLE_WORKING_KEY)).toBeNull();
    closeWindow();
    expect(pending.map((p) => p.cmd)).toContain('plugin:window|close');
    expect(localStorage.getItem(ARTICLE_WORKING_KEY)).toBe('# 草稿\n\n最后一句');
    close();
  });

  it('stores nothing for a page already left', () => {
    bridge();
    const close = articleStore.openArticleSession({ text: '# 草稿', saved: '# 草稿' }, deps);
    close();
    localStorage.clear();
    closeWindow();
    expect(localStorage.getItem(ARTICLE_WORKING_KEY)).toBeNull();
  });
});

describe('theme store', () => {
  it('takes only the newest record and nothing after the page closed', async () => {
    const pending = bridge();
    const close = themeStore.openThemeSession();
    const [list, first] = pending;
    expect([list.cmd, first.args]).toEqual(['list_themes', { themeId: 'ruvo-green' }]);
    themeStore.chooseTheme('tavin-cinnabar');
    first.answer({ ok: true, value: record('ruvo-green', '#059669') });
    await flush();
    expect(themeStore.useStore.getState().themeRecord).toBeNull();
    pending[2].answer({ ok: true, value: record('tavin-cinnabar', '#B91C1C') });
    await flush();
    expect(themeStore.useStore.getState()).toMatchObject({
      themeId: 'tavin-cinnabar',
      edited: false,
    });
    expect(themeStore.useStore.getState().themeRecord?.primary).toBe('#B91C1C');
    themeStore.editTheme({ primary: '#000000' });
    expect(themeStore.useStore.getState()).toMatchObject({
      edited: true,
      themeRecord: { primary: '#000000' },
    });
    close();
    list.answer({ ok: true, value: [{ id: 'ruvo-green', name: '翡翠', primary: '#059669' }] });
    await flush();
    expect(themeStore.useStore.getState().themeList).toEqual([]);
    expect(pending).toHaveLength(3);
  });
});

describe('inserting a picture the checks refuse', () => {
  const MIB = 1024 * 1024;
  const file = (name: string, type: string, size: number) =>
    new File([new Uint8Array(size)], name, { type });

  /** Picks `picked` in the chooser that the insertion opens and answers the message shown. */
  async function refusalOf(picked: File): Promise<string | null> {
    vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementation(function (
      this: HTMLInputElement,
    ) {
      Object.defineProperty(this, 'files', { value: [picked], configurable: true });
      this.dispatchEvent(new Event('change'));
    });
    const close = articleStore.openArticleSession({ text: '', saved: '' }, deps);
    await articleStore.insertLocalImage();
    const { message } = articleStore.useStore.getState();
    close();
    return message;
  }

  it.each([
    [
      'zh',
      file('a.svg', 'image/svg+xml', 10),
      '插入图片失败: 不支持 image/svg+xml 格式，仅支持 PNG、JPEG、GIF 和 WebP',
    ],
    ['zh', file('a.png', 'image/png', 0), '插入图片失败: 图片文件为空'],
    // The prefix follows the interface language; the reason is Chinese in both.
    [
      'en',
      file('a.svg', 'image/svg+xml', 10),
      'Failed to insert image: 不支持 image/svg+xml 格式，仅支持 PNG、JPEG、GIF 和 WebP',
    ],
    [
      'en',
      file('a', '', 10),
      'Failed to insert image: 不支持 未知 格式，仅支持 PNG、JPEG、GIF 和 WebP',
    ],
    ['en', file('a.png', 'image/png', 0), 'Failed to insert image: 图片文件为空'],
    [
      'en',
      file('a.jpg', 'image/jpeg', 8 * MIB + 1),
      'Failed to insert image: 图片大小为 8.0 MB，不能超过 8 MB',
    ],
    // A hand-written language other than "zh" takes the English prefix, as the page's texts do.
    ['fr', file('a.png', 'image/png', 0), 'Failed to insert image: 图片文件为空'],
  ])('in the %s interface says why', async (lang, picked, message) => {
    useLangStore.setState({ lang });
    expect(await refusalOf(picked)).toBe(message);
  });

  it('in English reports an undecodable picture with the Chinese reason', async () => {
    useLangStore.setState({ lang: 'en' });
    vi.stubGlobal('createImageBitmap', () =>
      Promise.reject(new DOMException('bad', 'InvalidStateError')),
    );
    try {
      expect(await refusalOf(file('a.webp', 'image/webp', 10))).toBe(
        'Failed to insert image: 图片无法解码，文件格式可能不正确或文件已损坏',
      );
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
