// The pages and dialogs that the first frame does not show, each a script chunk of its own: the
// start-up script holds only the shell and the inspiration page's home view. Once the window has been up a
// moment the chunks are fetched ahead, so that opening a page does not wait for its script.
import { lazy } from 'react';
import { loadCardPage } from '../pages/cards';
import { loadMessageView } from '../pages/inspiration/messageChunk';

/** Waited for after start-up before the other pages' chunks are fetched. */
export const FETCH_AHEAD_DELAY_MS = 1500;

const loaders = {
  materials: () => import('../pages/materials/MaterialsPage'),
  article: () => import('../pages/article/ArticlePage'),
  card: loadCardPage,
  settings: () => import('../dialogs/SettingsDialog'),
  tip: () => import('../dialogs/tip/TipDialog'),
  messages: loadMessageView,
};

export const MaterialsPage = lazy(() =>
  loaders.materials().then((m) => ({ default: m.MaterialsPage })),
);
export const ArticlePage = lazy(() => loaders.article().then((m) => ({ default: m.ArticlePage })));
export const CardPage = lazy(() => loaders.card().then((m) => ({ default: m.CardPage })));
export const SettingsDialog = lazy(() =>
  loaders.settings().then((m) => ({ default: m.SettingsDialog })),
);
export const TipDialog = lazy(() => loaders.tip().then((m) => ({ default: m.TipDialog })));

/** Fetches every chunk ahead after FETCH_AHEAD_DELAY_MS; answers the function that cancels it. */
export function fetchPageChunks(): () => void {
  const timer = window.setTimeout(() => {
    for (const load of Object.values(loaders)) load().catch(() => undefined);
  }, FETCH_AHEAD_DELAY_MS);
  return () => window.clearTimeout(timer);
}
