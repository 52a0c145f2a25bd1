// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { BRIDGE_GLOBAL } from '../../bridge/shellBridge';
import { copyArticleHtml, plainTextOf, RICH_CLIPBOARD_UNAVAILABLE } from './clipboardCopy';

const blobText = (blob: Blob) =>
  new Promise<string>((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.readAsText(blob);
  });

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  delete (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL];
});

function desktopBridge(reply: { ok: true; value: null } | { ok: false; error: string }) {
  const invoke = vi.fn(async () => reply);
  (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL] = { invoke, listen: vi.fn() };
  return invoke;
}

describe('plainTextOf', () => {
  it('takes the text content without running or loading anything', () => {
    const marker = vi.fn();
    (window as unknown as Record<string, unknown>).__copyMarker = marker;
    const html =
      '<section><span leaf="">标题</span><img src="x" onerror="window.__copyMarker()"><p>正文 &amp; 更多</p></section>';
    expect(plainTextOf(html)).toBe('标题正文 & 更多');
    expect(marker).not.toHaveBeenCalled();
  });
});

describe('copyArticleHtml', () => {
  it('writes one item with the HTML and the plain text', async () => {
    const write = vi.fn(async () => undefined);
    class Item {
      constructor(public items: Record<string, Blob>) {}
    }
    vi.stubGlobal('ClipboardItem', Item);
    vi.stubGlobal('navigator', { clipboard: { write } });
    await copyArticleHtml('<p>你好</p>');
    const [[items]] = write.mock.calls as unknown as [[Item[]]];
    expect(items).toHaveLength(1);
    expect(Object.keys(items[0].items)).toEqual(['text/html', 'text/plain']);
    expect(await blobText(items[0].items['text/html'])).toBe('<p>你好</p>');
    expect(await blobText(items[0].items['text/plain'])).toBe('你好');
  });

  it('falls back to the copy command and leaves nothing behind', async () => {
    vi.stubGlobal('ClipboardItem', undefined);
    const seen: Record<string, string> = {};
    document.execCommand = vi.fn(() => {
      const data = { setData: (type: string, value: string) => (seen[type] = value) };
      const event = new Event('copy', { cancelable: true }) as ClipboardEvent;
      Object.defineProperty(event, 'clipboardData', { value: data });
      document.dispatchEvent(event);
      return true;
    });
    const before = document.body.childElementCount;
    await copyArticleHtml('<p>a<b>b</b></p>');
    expect(seen).toEqual({ 'text/html': '<p>a<b>b</b></p>', 'text/plain': 'ab' });
    expect(document.body.childElementCount).toBe(before);
    expect(window.getSelection()?.rangeCount).toBe(0);
  });

  it('reports the rich failure when the copy command fails too', async () => {
    vi.stubGlobal('ClipboardItem', undefined);
    document.execCommand = vi.fn(() => false);
    await expect(copyArticleHtml('<p>a</p>')).rejects.toThrow(RICH_CLIPBOARD_UNAVAILABLE);
  });

  it('lets the desktop shell write both items, not the web view', async () => {
    const invoke = desktopBridge({ ok: true, value: null });
    const write = vi.fn(async () => undefined);
    vi.stubGlobal('navigator', { clipboard: { write } });
    await copyArticleHtml('<p style="color:#3f3f3f">你好</p>');
    expect(invoke).toHaveBeenCalledWith('write_article_clipboard', {
      html: '<p style="color:#3f3f3f">你好</p>',
      text: '你好',
    });
    expect(write).not.toHaveBeenCalled();
  });

  it('falls back to the copy command when the shell cannot write, and reports the shell when that fails too', async () => {
    desktopBridge({ ok: false, error: 'clipboard unavailable: no display' });
    document.execCommand = vi.fn(() => true);
    await copyArticleHtml('<p>a</p>');
    expect(document.execCommand).toHaveBeenCalledWith('copy');
    document.execCommand = vi.fn(() => false);
    await expect(copyArticleHtml('<p>a</p>')).rejects.toBe('clipboard unavailable: no display');
  });
});
