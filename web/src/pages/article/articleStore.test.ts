import { afterEach, describe, expect, it, vi } from 'vitest';
import { BRIDGE_GLOBAL, type BridgeReply } from '../../bridge/shellBridge';
import { copyArticle, openArticleSession, setText, useArticleStore } from './articleStore';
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
