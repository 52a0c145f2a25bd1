// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { BRIDGE_GLOBAL, type BridgeReply } from '../../bridge/shellBridge';
import { closeWindow } from '../../bridge/windowOps';
import { useLangStore } from '../../i18n/langStore';
import {
  copyArticle,
  insertLocalImage,
  openArticleSession,
  setText,
  useArticleStore,
} from './articleStore';
import { ARTICLE_WORKING_KEY } from '../../store/pages';
import { chooseTheme, editTheme, openThemeSession, useThemeStore } from './theme/themeStore';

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
    const close = openArticleSession({ text: '# 草稿', saved: '# 草稿' }, deps);
    setText('# 改过');
    useArticleStore.setState({
      result: { html: '<p>a</p>', errors: [], warnings: [], leaf_count: 1 },
    });
    void copyArticle();
    expect(useArticleStore.getState().toast?.message).toBe('复制中…');
    close();
    expect(useArticleStore.getState().text).toBe('');
    openArticleSession({ text: '# 再次打开', saved: '# 再次打开' }, deps);
    expect(useArticleStore.getState()).toMatchObject({
      text: '# 再次打开',
      result: null,
      toast: null,
    });
    // The first session's copy ends now: the open page shows nothing of it.
    pending.find((p) => p.cmd === 'write_article_clipboard')?.answer({ ok: true, value: null });
    await flush();
    expect(useArticleStore.getState().toast).toBeNull();
  });
});

describe('closing the window from the title bar', () => {
  it('stores the typing of the last moment before the close is asked for', () => {
    const pending = bridge();
    const close = openArticleSession({ text: '# 草稿', saved: '# 草稿' }, deps);
    setText('# 草稿\n\n最后一句');
    expect(localStorage.getItem(ARTICLE_WORKING_KEY)).toBeNull();
    closeWindow();
    expect(pending.map((p) => p.cmd)).toContain('plugin:window|close');
    expect(localStorage.getItem(ARTICLE_WORKING_KEY)).toBe('# 草稿\n\n最后一句');
    close();
  });

  it('stores nothing for a page already left', () => {
    bridge();
    const close = openArticleSession({ text: '# 草稿', saved: '# 草稿' }, deps);
    close();
    localStorage.clear();
    closeWindow();
    expect(localStorage.getItem(ARTICLE_WORKING_KEY)).toBeNull();
  });
});

describe('theme store', () => {
  it('takes only the newest record and nothing after the page closed', async () => {
    const pending = bridge();
    const close = openThemeSession();
    const [list, first] = pending;
    expect([list.cmd, first.args]).toEqual(['list_themes', { themeId: 'ruvo-green' }]);
    chooseTheme('tavin-cinnabar');
    first.answer({ ok: true, value: record('ruvo-green', '#059669') });
    await flush();
    expect(useThemeStore.getState().themeRecord).toBeNull();
    pending[2].answer({ ok: true, value: record('tavin-cinnabar', '#B91C1C') });
    await flush();
    expect(useThemeStore.getState()).toMatchObject({ themeId: 'tavin-cinnabar', edited: false });
    expect(useThemeStore.getState().themeRecord?.primary).toBe('#B91C1C');
    editTheme({ primary: '#000000' });
    expect(useThemeStore.getState()).toMatchObject({
      edited: true,
      themeRecord: { primary: '#000000' },
    });
    close();
    list.answer({ ok: true, value: [{ id: 'ruvo-green', name: '翡翠', primary: '#059669' }] });
    await flush();
    expect(useThemeStore.getState().themeList).toEqual([]);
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
    const close = openArticleSession({ text: '', saved: '' }, deps);
    await insertLocalImage();
    const { message } = useArticleStore.getState();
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
    [
      'en',
      file('a.svg', 'image/svg+xml', 10),
      'Failed to insert image: The image/svg+xml format is not supported; only PNG, JPEG, GIF and WebP are',
    ],
    [
      'en',
      file('a', '', 10),
      'Failed to insert image: The unknown format is not supported; only PNG, JPEG, GIF and WebP are',
    ],
    ['en', file('a.png', 'image/png', 0), 'Failed to insert image: The image file is empty'],
    [
      'en',
      file('a.jpg', 'image/jpeg', 8 * MIB + 1),
      'Failed to insert image: The image is 8.0 MB; it may be at most 8 MB',
    ],
    // A hand-written language other than "zh" reads English, as the page's own texts do.
    ['fr', file('a.png', 'image/png', 0), 'Failed to insert image: The image file is empty'],
  ])('in the %s interface says why in that language', async (lang, picked, message) => {
    useLangStore.setState({ lang });
    expect(await refusalOf(picked)).toBe(message);
  });

  it('in English reports an undecodable picture in English', async () => {
    useLangStore.setState({ lang: 'en' });
    vi.stubGlobal('createImageBitmap', () =>
      Promise.reject(new DOMException('bad', 'InvalidStateError')),
    );
    try {
      expect(await refusalOf(file('a.webp', 'image/webp', 10))).toBe(
        'Failed to insert image: The image cannot be decoded; the file may have a wrong format or be damaged',
      );
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
