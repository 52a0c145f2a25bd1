import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { localPersistence } from '../store/persistence';
import { fieldsOf, text } from '../store/storedFields';

export const LANG_STORAGE_KEY = 'my-app-lang';

/** "zh" (the default) or "en"; a hand-written entry may hold any other text. */
export type Lang = string;

export interface LangState {
  lang: Lang;
  toggleLang: () => void;
}

const readStoredLang = fieldsOf<{ lang: Lang }>({ lang: text });

export function createLangStore() {
  return create<LangState>()(
    persist(
      (set, get) => ({
        lang: 'zh',
        toggleLang: () => set({ lang: get().lang === 'en' ? 'zh' : 'en' }),
      }),
      localPersistence<LangState, { lang: Lang }>(
        LANG_STORAGE_KEY,
        (state) => ({ lang: state.lang }),
        // Any text is kept: a hand-written language falls back per dictionary.
        readStoredLang,
      ),
    ),
  );
}

export const useLangStore = createLangStore();

/** The current language, subscribing the calling component to it. */
export function useLang(): Lang {
  return useLangStore((state) => state.lang);
}

/** The document's language attribute for `lang`: "zh" is Chinese, any other value English, as
 * the app's texts choose. The shell reads it for its own notices. */
export function documentLanguage(lang: Lang): string {
  return lang === 'zh' ? 'zh-CN' : 'en';
}

if (typeof document !== 'undefined') {
  const mark = (lang: Lang) => {
    document.documentElement.lang = documentLanguage(lang);
  };
  mark(useLangStore.getState().lang);
  useLangStore.subscribe((state) => mark(state.lang));
}
