// The theme side of the article page in a store of its own: the theme list, every theme's
// record for the miniatures, the chosen theme's record with the user's edits, and the
// annotation style. One opening of the page is one session; answers that arrive after it are
// dropped.
import { create } from 'zustand';
import { invokeCommand } from '../../../bridge/commands';
import { DEFAULT_THEME_ID, type ThemeMeta, type ThemeSummary } from '../../../services/themeTypes';
import {
  annotationStyleCss,
  annotationStyleFromTheme,
  DEFAULT_ANNOTATION_STYLE,
  type AnnotationStyle,
} from './annotationStyle';
import { createPageSession } from '../../../store/pageSession';

function isThemeRecord(value: unknown): value is ThemeMeta {
  return typeof value === 'object' && value !== null && typeof (value as ThemeMeta).id === 'string';
}

export interface ThemeState {
  themeList: ThemeSummary[];
  themeDetails: Record<string, ThemeMeta>;
  themeId: string;
  themeRecord: ThemeMeta | null;
  edited: boolean;
  annotationStyle: AnnotationStyle;
}

function initialThemeState(): ThemeState {
  return {
    themeList: [],
    themeDetails: {},
    themeId: DEFAULT_THEME_ID,
    themeRecord: null,
    edited: false,
    annotationStyle: DEFAULT_ANNOTATION_STYLE,
  };
}

/** What the theme side asks of the command bridge. */
export interface ThemeDeps {
  invoke: <T>(cmd: string, args?: Record<string, unknown>) => Promise<T>;
}

export function createThemeStore(deps: ThemeDeps) {
  /** The theme side of the article page: list, details, chosen record with edits. */
  const useStore = create<ThemeState>(initialThemeState);
  const get = useStore.getState;
  const set = useStore.setState;
  const session = createPageSession<ThemeState>(set);
  // Only the answer of the newest record request for the chosen id is taken.
  let recordRequest = 0;

  function requestRecord(id: string, deriveStyle: boolean): void {
    const request = ++recordRequest;
    const page = session.current();
    deps.invoke<unknown>('get_theme_detail', { themeId: id }).then(
      (answer) => {
        if (request !== recordRequest) return;
        const record = isThemeRecord(answer) ? answer : null;
        page.setIn(
          record && deriveStyle
            ? {
                themeRecord: record,
                annotationStyle: annotationStyleFromTheme(record),
                edited: false,
              }
            : { themeRecord: record, edited: false },
        );
      },
      () => undefined,
    );
  }

  /**
   * Opens the theme side with the page: the initial state, the theme list with every theme's
   * record for the miniatures, and the record of the chosen theme. Returns the closing function.
   */
  function openThemeSession(): () => void {
    const page = session.open();
    set(initialThemeState(), true);
    deps.invoke<ThemeSummary[]>('list_themes').then(
      (list) => {
        if (!page.live() || !Array.isArray(list)) return;
        set({ themeList: list });
        if (list.length > 0 && !list.some((t) => t.id === get().themeId)) chooseTheme(list[0].id);
        Promise.all(
          list.map((t) => deps.invoke<unknown>('get_theme_detail', { themeId: t.id })),
        ).then(
          (answers) => {
            const details: Record<string, ThemeMeta> = {};
            for (const answer of answers) if (isThemeRecord(answer)) details[answer.id] = answer;
            page.setIn({ themeDetails: details });
          },
          () => undefined,
        );
      },
      () => undefined,
    );
    requestRecord(DEFAULT_THEME_ID, true);
    return () => {
      if (!page.live()) return;
      session.end();
      set(initialThemeState(), true);
    };
  }

  /** Chooses a theme: its record replaces the edited one and gives the annotation style. */
  function chooseTheme(id: string): void {
    if (id === get().themeId) return;
    set({ themeId: id });
    requestRecord(id, true);
  }

  function editTheme(patch: Partial<ThemeMeta>): void {
    const record = get().themeRecord;
    set({ themeRecord: record ? { ...record, ...patch } : record, edited: true });
  }

  /** Drops the edits at once and asks for the theme's record again; the style controls stay. */
  function resetThemeEdits(): void {
    set({ edited: false });
    requestRecord(get().themeId, false);
  }

  function changeAnnotationStyle(patch: Partial<AnnotationStyle>): void {
    const next = { ...get().annotationStyle, ...patch };
    set({ annotationStyle: next });
    editTheme({ underline_css: annotationStyleCss(next), rule_color: next.color });
  }

  return {
    useStore,
    openThemeSession,
    chooseTheme,
    editTheme,
    resetThemeEdits,
    changeAnnotationStyle,
  };
}

export const themeStore = createThemeStore({ invoke: invokeCommand });
