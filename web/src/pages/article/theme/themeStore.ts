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

/** The theme side of the article page: list, details, chosen record with edits. */
export const useThemeStore = create<ThemeState>(initialThemeState);

const get = useThemeStore.getState;
const set = useThemeStore.setState;

let session = 0;
// Only the answer of the newest record request for the chosen id is taken.
let recordRequest = 0;

function requestRecord(id: string, deriveStyle: boolean): void {
  const request = ++recordRequest;
  const opened = session;
  invokeCommand<unknown>('get_theme_detail', { themeId: id }).then(
    (answer) => {
      if (opened !== session || request !== recordRequest) return;
      const record = isThemeRecord(answer) ? answer : null;
      set(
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
export function openThemeSession(): () => void {
  const opened = ++session;
  set(initialThemeState(), true);
  invokeCommand<ThemeSummary[]>('list_themes').then(
    (list) => {
      if (opened !== session || !Array.isArray(list)) return;
      set({ themeList: list });
      if (list.length > 0 && !list.some((t) => t.id === get().themeId)) chooseTheme(list[0].id);
      Promise.all(
        list.map((t) => invokeCommand<unknown>('get_theme_detail', { themeId: t.id })),
      ).then(
        (answers) => {
          if (opened !== session) return;
          const details: Record<string, ThemeMeta> = {};
          for (const answer of answers) if (isThemeRecord(answer)) details[answer.id] = answer;
          set({ themeDetails: details });
        },
        () => undefined,
      );
    },
    () => undefined,
  );
  requestRecord(DEFAULT_THEME_ID, true);
  return () => {
    if (opened !== session) return;
    session += 1;
    set(initialThemeState(), true);
  };
}

/** Chooses a theme: its record replaces the edited one and gives the annotation style. */
export function chooseTheme(id: string): void {
  if (id === get().themeId) return;
  set({ themeId: id });
  requestRecord(id, true);
}

export function editTheme(patch: Partial<ThemeMeta>): void {
  const record = get().themeRecord;
  set({ themeRecord: record ? { ...record, ...patch } : record, edited: true });
}

/** Drops the edits at once and asks for the theme's record again; the style controls stay. */
export function resetThemeEdits(): void {
  set({ edited: false });
  requestRecord(get().themeId, false);
}

export function changeAnnotationStyle(patch: Partial<AnnotationStyle>): void {
  const next = { ...get().annotationStyle, ...patch };
  set({ annotationStyle: next });
  editTheme({ underline_css: annotationStyleCss(next), rule_color: next.color });
}
