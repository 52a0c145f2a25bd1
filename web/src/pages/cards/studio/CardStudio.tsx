// The card page: content panel, stage and settings panel in five columns with two resize
// handles. Page state lives in the studio store and is reset whenever the page opens; the card
// set, colour theme and presets live in CardStore.
import { useShallow } from 'zustand/react/shallow';
import {
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  type CSSProperties,
  type ReactNode,
} from 'react';
import { useLang } from '../../../i18n/langStore';
import { useConfigStore } from '../../../store/configStore';
import { PageFrame } from '../../../components/PageFrame';
import { resolveCardPalette } from '../frame/cardPalette';
import { CardStage } from '../stage/CardStage';
import { useCardStore } from './cardStore';
import { cardThemeSources } from '../themes/cardThemeSources';
import { ContentPanel } from './ContentPanel';
import { PanelDivider } from './controls';
import { galleryOptions } from '../themes/galleryOptions';
import { configuredModels } from './modelOptions';
import { PANEL_MIN } from './panelWidths';
import { SAMPLE_CARD } from '../frame/sampleCard';
import { SettingsPanel } from './SettingsPanel';
import { studio } from './studioStore';
import { usePanelResize, type PanelWidthStore } from './usePanelResize';

const panelWidths: PanelWidthStore = {
  widths: () => studio.useStore.getState(),
  setWidths: (widths) => studio.setPanelWidths(widths),
};

// Each side panel keeps its width while the page has room; on a narrow window the content
// panel gives way to its minimum first, so that the settings keep room for their choices.
const sidePanel = (
  width: number,
  min: number,
  shrink: number,
  border: 'Left' | 'Right',
): CSSProperties => ({
  flex: `0 ${shrink} ${width}px`,
  minWidth: min,
  minHeight: 0,
  overflowX: 'hidden',
  overflowY: 'auto',
  padding: 14,
  backgroundColor: 'var(--bg-secondary)',
  [`border${border}`]: '1px solid var(--border)',
});

export interface CardStudioProps {
  /** Blocks of the settings panel that other parts of the studio add. */
  pictureBlock?: ReactNode;
  exportBlock?: ReactNode;
}

export function CardStudio({ pictureBlock, exportBlock }: CardStudioProps = {}) {
  const lang = useLang();
  const pageRef = useRef<HTMLDivElement>(null);
  const { themeList, themeDetails, selectedDetail } = cardThemeSources.useStore();
  const { cards, activeCardIndex, themeId, customPalette } = useCardStore(
    useShallow((s) => ({
      cards: s.cards,
      activeCardIndex: s.activeCardIndex,
      themeId: s.themeId,
      customPalette: s.customPalette,
    })),
  );
  const llmConfig = useConfigStore((s) => s.llmConfig);
  const providerConfigs = useConfigStore((s) => s.providerConfigs);
  const {
    cardStyle,
    emphasisMode,
    width,
    height,
    titleFont,
    bodyFont,
    hasFooter,
    contentWidth,
    settingsWidth,
    mode,
  } = studio.useStore(
    useShallow((s) => ({
      cardStyle: s.cardStyle,
      emphasisMode: s.emphasisMode,
      width: s.width,
      height: s.height,
      titleFont: s.titleFont,
      bodyFont: s.bodyFont,
      hasFooter: s.hasFooter,
      contentWidth: s.contentWidth,
      settingsWidth: s.settingsWidth,
      mode: s.mode,
    })),
  );

  // Before the first paint: every opening starts from the defaults.
  useLayoutEffect(() => {
    studio.openStudio();
    void cardThemeSources.loadCardThemes();
    return () => {
      studio.closeStudio();
      cardThemeSources.resetCardThemes();
    };
  }, []);

  useEffect(() => {
    void cardThemeSources.selectCardTheme(themeId);
  }, [themeId]);

  const models = useMemo(
    () => configuredModels(llmConfig, providerConfigs),
    [llmConfig, providerConfigs],
  );
  useEffect(() => studio.syncTextModel(), [models, llmConfig.provider, llmConfig.model]);

  const settings = {
    cardStyle,
    emphasisMode,
    themeId,
    customPalette,
    width,
    height,
    titleFont,
    bodyFont,
    hasFooter,
  };
  const palette = resolveCardPalette(settings, selectedDetail);
  const options = galleryOptions({ cardStyle, themeList, themeDetails, customPalette, lang });
  const active = cards[activeCardIndex];

  const press = usePanelResize(pageRef, panelWidths);

  return (
    <PageFrame page="card">
      <div
        ref={pageRef}
        className="card-page"
        style={{ display: 'flex', height: '100%', minHeight: 0 }}
      >
        <aside
          className="card-content-panel"
          style={sidePanel(contentWidth, PANEL_MIN.content, 8, 'Right')}
        >
          <ContentPanel lang={lang} models={models} />
        </aside>
        <PanelDivider label="调整内容素材区域宽度" onPress={press('content')} />
        <div
          className="card-stage-column"
          style={{ flex: 1, minWidth: 320, minHeight: 0, display: 'flex', flexDirection: 'column' }}
        >
          <CardStage
            cards={cards}
            activeIndex={activeCardIndex}
            settings={settings}
            palette={palette}
            sampleCopy={SAMPLE_CARD}
            lang={lang}
            onSelect={(index) => studio.selectCard(index)}
            onStep={(step) => studio.stepCard(step)}
            onImageMove={(x, y) => studio.moveImage(x, y)}
          />
        </div>
        <PanelDivider label="调整画布与排版区域宽度" onPress={press('settings')} />
        <aside
          className="card-settings-panel"
          data-mode={mode}
          style={sidePanel(settingsWidth, PANEL_MIN.settings, 1, 'Left')}
        >
          <SettingsPanel
            lang={lang}
            galleryOptions={options}
            sectionCount={(active?.copy ?? SAMPLE_CARD).sections.length}
            shortTitle={active?.plan.short_title ?? ''}
            pictureBlock={pictureBlock}
            exportBlock={exportBlock}
          />
        </aside>
      </div>
    </PageFrame>
  );
}
