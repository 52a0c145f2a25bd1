// The article themes a card can take its colours from: the list, every detail, and the detail of
// the selected theme. Held while the card page is open; failures leave them empty, unreported.
import { create } from 'zustand';
import { invokeCommand } from '../../../bridge/commands';
import type { ThemeMeta, ThemeSummary } from '../../../services/themeTypes';
import { CUSTOM_THEME_ID, FAMILY_THEME_ID } from '../frame/cardTables';

export interface CardThemeSourcesState {
  themeList: ThemeSummary[];
  themeDetails: Record<string, ThemeMeta>;
  /** The theme id whose detail is asked for last. */
  selectedId: string;
  selectedDetail: ThemeMeta | null;
}

/** What the theme sources ask of the command bridge. */
export interface CardThemeSourcesDeps {
  invoke: (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;
}

function isThemeMeta(value: unknown): value is ThemeMeta {
  return typeof value === 'object' && value !== null && typeof (value as ThemeMeta).id === 'string';
}

function isSummaryList(value: unknown): value is ThemeSummary[] {
  return (
    Array.isArray(value) &&
    value.every((t) => typeof t === 'object' && t !== null && typeof t.id === 'string')
  );
}

const initial = (): CardThemeSourcesState => ({
  themeList: [],
  themeDetails: {},
  selectedId: FAMILY_THEME_ID,
  selectedDetail: null,
});

/** A store of theme sources over `invoke`; only the newest request of each kind is taken. */
export function createCardThemeSources({ invoke }: CardThemeSourcesDeps) {
  const useStore = create<CardThemeSourcesState>()(initial);
  let loadRequest = 0;
  let detailRequest = 0;

  /** The list, then every detail at once; any failure empties both. */
  async function loadCardThemes(): Promise<void> {
    const request = ++loadRequest;
    const fresh = () => request === loadRequest;
    try {
      const list = await invoke('list_themes');
      if (!fresh()) return;
      if (!isSummaryList(list)) throw new Error('theme list is not a list');
      useStore.setState({ themeList: list });
      const answers = await Promise.all(
        list.map((theme) => invoke('get_theme_detail', { themeId: theme.id })),
      );
      if (!fresh()) return;
      const details: Record<string, ThemeMeta> = {};
      list.forEach((theme, at) => {
        const answer = answers[at];
        if (isThemeMeta(answer)) details[theme.id] = answer;
      });
      useStore.setState({ themeDetails: details });
    } catch {
      // The command layer rejects with its failure's text, not an Error, so no kind can be told
      // apart here: a failed or unreadable list leaves the lists empty, as before the first load.
      if (fresh()) useStore.setState({ themeList: [], themeDetails: {} });
    }
  }

  /** Follows the chosen colour theme id; the previous detail stays until the answer arrives. */
  async function selectCardTheme(id: string): Promise<void> {
    const request = ++detailRequest;
    useStore.setState({ selectedId: id });
    if (id === FAMILY_THEME_ID || id === CUSTOM_THEME_ID) {
      useStore.setState({ selectedDetail: null });
      return;
    }
    let detail: ThemeMeta | null = null;
    try {
      const answer = await invoke('get_theme_detail', { themeId: id });
      detail = isThemeMeta(answer) ? answer : null;
    } catch {
      // Only the command is tried: a theme whose detail cannot be read has none, as while it loads.
      detail = null;
    }
    if (request === detailRequest) useStore.setState({ selectedDetail: detail });
  }

  /** Back to nothing loaded; answers still on their way are dropped. */
  function resetCardThemes(): void {
    loadRequest += 1;
    detailRequest += 1;
    useStore.setState(initial());
  }

  return { useStore, loadCardThemes, selectCardTheme, resetCardThemes };
}

export const cardThemeSources = createCardThemeSources({
  invoke: (cmd, args) => invokeCommand(cmd, args),
});
