import { afterEach, describe, expect, it, vi } from 'vitest';
import { useLangStore } from '../../../i18n/langStore';
import { loadArticleImage, storeArticleImage } from './imageStore';

afterEach(() => {
  useLangStore.setState({ lang: 'zh' });
  vi.unstubAllGlobals();
});

/** A database whose opening fails as `fail` says: throwing it, or an error event carrying it. */
function failingDatabase(fail: { thrown: unknown } | { eventError: DOMException | null }) {
  vi.stubGlobal('indexedDB', {
    open: () => {
      if ('thrown' in fail) throw fail.thrown;
      const request: Partial<IDBOpenDBRequest> = { error: fail.eventError };
      queueMicrotask(() => request.onerror?.call(request as IDBOpenDBRequest, new Event('error')));
      return request;
    },
  });
}

describe('the image database failing to open', () => {
  it.each([
    ['zh', '无法打开本地图片存储'],
    ['en', '无法打开本地图片存储'],
  ])('says so in the %s interface when the database names no error', async (lang, message) => {
    useLangStore.setState({ lang });
    failingDatabase({ eventError: null });
    await expect(storeArticleImage('data:image/png;base64,AA==')).rejects.toThrow(message);
    failingDatabase({ thrown: 'not an error' });
    await expect(loadArticleImage('a')).rejects.toThrow(message);
  });

  it("shows the database's own error where it names one", async () => {
    useLangStore.setState({ lang: 'en' });
    failingDatabase({
      eventError: new DOMException('The quota was exceeded', 'QuotaExceededError'),
    });
    await expect(storeArticleImage('data:image/png;base64,AA==')).rejects.toThrow(
      'The quota was exceeded',
    );
  });
});
