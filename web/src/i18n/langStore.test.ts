// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { appTextsFor, enTexts, zhTexts } from './appTexts';
import { createLangStore, LANG_STORAGE_KEY, useLangStore } from './langStore';

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe('LangStore loading', () => {
  it.each([
    ['no entry', null, 'zh'],
    ['a valid English entry', '{"state":{"lang":"en"},"version":0}', 'en'],
    ['a valid Chinese entry', '{"state":{"lang":"zh"},"version":0}', 'zh'],
    ['another version', '{"state":{"lang":"en"},"version":1}', 'zh'],
    ['a version given as text', '{"state":{"lang":"en"},"version":"0"}', 'zh'],
    ['no version', '{"state":{"lang":"en"}}', 'zh'],
    ['invalid JSON', '{"state":{"lang":"en"}', 'zh'],
    ['a JSON array', '[1,2]', 'zh'],
    ['a state that is no object', '{"state":"en","version":0}', 'zh'],
    ['a lang that is no text', '{"state":{"lang":5},"version":0}', 'zh'],
    ['an unknown language', '{"state":{"lang":"fr"},"version":0}', 'fr'],
  ])('%s gives lang %s and writes nothing', (_name, stored, lang) => {
    if (stored !== null) localStorage.setItem(LANG_STORAGE_KEY, stored);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    const store = createLangStore();
    expect(store.getState().lang).toBe(lang);
    expect(setItem).not.toHaveBeenCalled();
    expect(localStorage.getItem(LANG_STORAGE_KEY)).toBe(stored);
  });

  it('logs an entry of another version on the console', () => {
    localStorage.setItem(LANG_STORAGE_KEY, '{"state":{"lang":"en"},"version":1}');
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    createLangStore();
    expect(error).toHaveBeenCalledOnce();
  });
});

describe('LangStore changes', () => {
  it.each([
    ['zh', 'en'],
    ['en', 'zh'],
    ['fr', 'en'],
  ])('toggling from %s sets %s and stores it', (from, to) => {
    localStorage.setItem(LANG_STORAGE_KEY, JSON.stringify({ state: { lang: from }, version: 0 }));
    const store = createLangStore();
    store.getState().toggleLang();
    expect(store.getState().lang).toBe(to);
    expect(localStorage.getItem(LANG_STORAGE_KEY)).toBe(`{"state":{"lang":"${to}"},"version":0}`);
  });

  it('toggling twice returns to the first language, stored again', () => {
    const store = createLangStore();
    store.getState().toggleLang();
    store.getState().toggleLang();
    expect(localStorage.getItem(LANG_STORAGE_KEY)).toBe('{"state":{"lang":"zh"},"version":0}');
    expect(createLangStore().getState().lang).toBe('zh');
  });

  it('overwrites an ignored entry of another version on the next change', () => {
    localStorage.setItem(LANG_STORAGE_KEY, '{"state":{"lang":"en"},"version":1}');
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const store = createLangStore();
    store.getState().toggleLang();
    expect(localStorage.getItem(LANG_STORAGE_KEY)).toBe('{"state":{"lang":"en"},"version":0}');
  });

  it('keeps working in memory when storage refuses writes', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('QuotaExceededError');
    });
    const store = createLangStore();
    store.getState().toggleLang();
    expect(store.getState().lang).toBe('en');
  });
});

describe('app dictionary', () => {
  function shape(texts: object): Record<string, string[]> {
    return Object.fromEntries(Object.entries(texts).map(([k, v]) => [k, Object.keys(v).sort()]));
  }

  it('has the same sections and keys in both languages', () => {
    expect(shape(enTexts)).toEqual(shape(zhTexts));
  });

  it.each([
    ['zh', zhTexts],
    ['en', enTexts],
    ['fr', zhTexts],
    ['', zhTexts],
  ])('lang %j selects its dictionary', (lang, texts) => {
    expect(appTextsFor(lang)).toBe(texts);
  });

  it.each([
    [zhTexts.app.updateAvailable('0.1.10'), '↑ v0.1.10 可更新'],
    [enTexts.app.updateAvailable('0.1.10'), '↑ v0.1.10 available'],
    [zhTexts.settings.testFail('超时'), '连接失败: 超时'],
    [enTexts.settings.testFail('timeout'), 'Failed: timeout'],
    [zhTexts.settings.comingSoon('技能'), '技能功能正在建设中'],
    [enTexts.settings.comingSoon('Skills'), 'Skills is coming soon'],
    [zhTexts.copilot.error('x'), '错误：x'],
    [enTexts.copilot.error('x'), 'Error: x'],
    [enTexts.settings.optional, ' (optional)'],
    [zhTexts.settings.optional, '（可选）'],
  ])('renders %j', (actual, expected) => {
    expect(actual).toBe(expected);
  });
});

describe("the document's language", () => {
  it('follows the interface language', () => {
    useLangStore.setState({ lang: 'zh' });
    expect(document.documentElement.lang).toBe('zh-CN');
    useLangStore.getState().toggleLang();
    expect(document.documentElement.lang).toBe('en');
    useLangStore.setState({ lang: 'fr' });
    expect(document.documentElement.lang).toBe('en');
    useLangStore.setState({ lang: 'zh' });
    expect(document.documentElement.lang).toBe('zh-CN');
  });
});
