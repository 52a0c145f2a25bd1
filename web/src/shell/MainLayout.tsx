import {
  Suspense,
  useCallback,
  useEffect,
  useLayoutEffect,
  useState,
  type CSSProperties,
} from 'react';
import { invokeCommand, isDesktop } from '../bridge/commands';
import { releaseCompositingSoon, watchCompositedMotion } from '../bridge/compositing';
import { tipStore } from '../dialogs/tip/tipStore';
import { hasUnsavedWorkingText, replaceDraft } from '../pages/article/draft';
// The card store alone: the studio itself is a chunk of the card page.
import { CardStore, quietly } from '../pages/cards';
import { InspirationPage } from '../pages/inspiration/InspirationPage';
import { useConfigStore, type ColourTheme } from '../store/configStore';
import {
  ArticlePage,
  CardPage,
  fetchPageChunks,
  MaterialsPage,
  SettingsDialog,
  TipDialog,
} from './pageChunks';
import { loadStoredKeys } from '../store/storedKeys';
import { PageRail } from './PageRail';
import { pageForTarget, type PageKey } from '../store/pages';
import { TitleBar } from './TitleBar';
import { checkForUpdate } from './updateCheck';

export const UPDATE_CHECK_DELAY_MS = 5000;

const layoutStyle: CSSProperties = {
  display: 'flex',
  flexDirection: 'column',
  height: '100vh',
  overflow: 'hidden',
  background: 'var(--bg-primary)',
  color: 'var(--text-primary)',
  fontFamily: 'var(--font-sans)',
};

const rowStyle: CSSProperties = { flex: 1, display: 'flex', minHeight: 0, overflow: 'hidden' };

const hostStyle: CSSProperties = { flex: 1, position: 'relative', overflow: 'hidden', minWidth: 0 };

/**
 * Sets `data-theme` on the document's root element; the style variables follow. The desktop
 * shell is told too: it draws its own pop-ups and dialogs to match, and starts the next window
 * in the theme's colour.
 */
export function applyTheme(theme: ColourTheme): void {
  document.documentElement.setAttribute('data-theme', theme);
  if (isDesktop()) invokeCommand('keep_window_theme', { theme }).catch(() => undefined);
}

export function MainLayout() {
  const [page, setPage] = useState<PageKey>('inspiration');
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [updateVersion, setUpdateVersion] = useState<string | null>(null);
  const theme = useConfigStore((s) => s.theme);
  const tipOpen = tipStore.useStore((s) => s.open);

  useLayoutEffect(() => applyTheme(theme), [theme]);

  useEffect(() => watchCompositedMotion(), []);
  // A page that composites from its first frame (the home view's blur) lets it go when it closes.
  useEffect(() => releaseCompositingSoon(), [page]);

  useEffect(() => {
    if (isDesktop()) loadStoredKeys().catch(() => undefined);
    const stopFetching = fetchPageChunks();
    const timer = window.setTimeout(() => {
      checkForUpdate().then(
        (version) => {
          if (version !== null) setUpdateVersion(version);
        },
        () => undefined,
      );
    }, UPDATE_CHECK_DELAY_MS);
    return () => {
      window.clearTimeout(timer);
      stopFetching();
    };
  }, []);

  // A draft that storage refuses throws to the materials page, which keeps its picks and says so.
  const onMaterialsOutput = useCallback((text: string, target: string) => {
    if (target === 'article') replaceDraft(text);
    if (target === 'card') quietly(() => CardStore.setSource(text));
    setPage(pageForTarget(target));
  }, []);

  return (
    <div className="main-layout" style={layoutStyle}>
      <TitleBar
        updateVersion={updateVersion}
        onOpenTip={tipStore.openDialog}
        onOpenSettings={() => setSettingsOpen(true)}
      />
      <div style={rowStyle}>
        <PageRail current={page} onSelect={setPage} />
        <main className="page-host" style={hostStyle}>
          {page === 'inspiration' && <InspirationPage onOpenTip={tipStore.openDialog} />}
          {page === 'materials' && (
            <Suspense fallback={null}>
              <MaterialsPage onOutput={onMaterialsOutput} articleUnsaved={hasUnsavedWorkingText} />
            </Suspense>
          )}
          {page === 'gzh' && (
            <Suspense fallback={null}>
              <ArticlePage />
            </Suspense>
          )}
          {page === 'card' && (
            <Suspense fallback={null}>
              <CardPage />
            </Suspense>
          )}
        </main>
      </div>
      {settingsOpen && (
        <Suspense fallback={null}>
          <SettingsDialog onClose={() => setSettingsOpen(false)} />
        </Suspense>
      )}
      {tipOpen && (
        <Suspense fallback={null}>
          <TipDialog />
        </Suspense>
      )}
    </div>
  );
}
