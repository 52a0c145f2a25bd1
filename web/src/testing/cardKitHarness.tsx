// Test-only page that mounts the card drawing kit over whatever bridge the test installed.
// `window.__cardkit.show(state)` sets what is drawn; reports of the kit are recorded.
import { useEffect } from 'react';
import { createRoot } from 'react-dom/client';
import { create } from 'zustand';
import { resolveCardPalette } from '../pages/cards/frame/cardPalette';
import { CardFrame } from '../pages/cards/frame/CardFrame';
import { CardStage, type StageCard } from '../pages/cards/stage/CardStage';
import type { CardCopy, CardPalette, CardSettings } from '../pages/cards/frame/cardTables';
import { CardThemeGallery } from '../pages/cards/themes/CardThemeGallery';
import { cardThemeSources } from '../pages/cards/themes/cardThemeSources';
import { galleryOptions } from '../pages/cards/themes/galleryOptions';
import { CANVAS_BOUNDS } from '../pages/cards/studio/layoutPresets';
import { SAMPLE_CARD } from '../pages/cards/frame/sampleCard';
import { stage } from '../pages/cards/stage/stageStore';
import { steppedIndex } from '../components/ringMath';
import {
  ColorField,
  CheckboxField,
  FieldLabel,
  PanelDivider,
  SizeInput,
} from '../pages/cards/studio/controls';
import '../styles.css';

interface HarnessState {
  view: 'stage' | 'frame';
  lang: string;
  settings: CardSettings;
  cards: StageCard[];
  activeIndex: number;
  sampleCopy: CardCopy;
  /** Drawn as the palette when given, in place of the resolved one. */
  palette: CardPalette | null;
}

const DEFAULTS: HarnessState = {
  view: 'stage',
  lang: 'zh',
  settings: {
    cardStyle: 'editorial',
    emphasisMode: 'numbers',
    themeId: 'family-default',
    customPalette: {
      background: '#17202A',
      foreground: '#F8F4E8',
      accent: '#F2B84B',
      muted: '#BCC5C9',
    },
    width: 1080,
    height: 1440,
    titleFont: 64,
    bodyFont: 28,
    hasFooter: true,
  },
  cards: [],
  activeIndex: 0,
  sampleCopy: SAMPLE_CARD,
  palette: null,
};

const useHarness = create<HarnessState>()(() => DEFAULTS);
const reports: { kind: string; value: unknown }[] = [];
const report = (kind: string, value: unknown) => reports.push({ kind, value });

function show(
  patch: Partial<Omit<HarnessState, 'settings'>> & { settings?: Partial<CardSettings> },
) {
  const state = useHarness.getState();
  useHarness.setState({ ...patch, settings: { ...state.settings, ...patch.settings } });
  if (patch.settings?.themeId !== undefined)
    void cardThemeSources.selectCardTheme(patch.settings.themeId);
}

function Controls() {
  return (
    <div className="harness-controls" style={{ display: 'grid', gap: 8, padding: 8 }}>
      <FieldLabel caption="宽度">
        <SizeInput
          bounds={CANVAS_BOUNDS}
          value={useHarness((s) => s.settings.width)}
          onChange={(width) => show({ settings: { width } })}
        />
      </FieldLabel>
      <CheckboxField
        caption="显示页脚"
        checked={useHarness((s) => s.settings.hasFooter)}
        onChange={(hasFooter) => show({ settings: { hasFooter } })}
      />
      <ColorField
        caption="背景"
        value={useHarness((s) => s.settings.customPalette.background)}
        onChange={(background) => {
          const { customPalette } = useHarness.getState().settings;
          show({ settings: { customPalette: { ...customPalette, background } } });
          report('color', background);
        }}
      />
      <PanelDivider
        label="调整内容素材区域宽度"
        onPress={(event) => report('divider', event.clientX)}
      />
    </div>
  );
}

function Harness() {
  const state = useHarness();
  const sources = cardThemeSources.useStore();
  useEffect(() => {
    void cardThemeSources.loadCardThemes();
    void cardThemeSources.selectCardTheme(useHarness.getState().settings.themeId);
  }, []);
  const palette = state.palette ?? resolveCardPalette(state.settings, sources.selectedDetail);
  const options = galleryOptions({
    cardStyle: state.settings.cardStyle,
    themeList: sources.themeList,
    themeDetails: sources.themeDetails,
    customPalette: state.settings.customPalette,
    lang: state.lang,
  });
  const n = state.cards.length;
  const moveImage = (x: number, y: number) => {
    report('move', { x, y });
    const cards = state.cards.map((card, k) =>
      k === state.activeIndex && card.image ? { ...card, image: { ...card.image, x, y } } : card,
    );
    useHarness.setState({ cards });
  };
  return (
    <div style={{ display: 'flex', height: '100vh' }}>
      <div
        className="harness-main"
        style={{
          flex: 1,
          minWidth: 0,
          minHeight: 0,
          overflow: state.view === 'frame' ? 'auto' : 'hidden',
        }}
      >
        {state.view === 'frame' ? (
          state.cards.map((card, k) => (
            <CardFrame
              key={k}
              settings={state.settings}
              palette={palette}
              copy={card.copy}
              image={card.image}
              position={k + 1}
              total={n}
              current={k === state.activeIndex}
              onImageMove={moveImage}
            />
          ))
        ) : (
          <CardStage
            cards={state.cards}
            activeIndex={state.activeIndex}
            settings={state.settings}
            palette={palette}
            sampleCopy={state.sampleCopy}
            lang={state.lang}
            onSelect={(index) => {
              report('select', index);
              useHarness.setState({ activeIndex: index });
            }}
            onStep={(step) => {
              report('step', step);
              useHarness.setState({ activeIndex: steppedIndex(state.activeIndex, step, n) });
            }}
            onImageMove={moveImage}
          />
        )}
      </div>
      <div
        className="harness-side"
        style={{ width: 280, flexShrink: 0, overflowY: 'auto', height: '100vh' }}
      >
        <div style={{ height: 120 }} />
        <CardThemeGallery
          options={options}
          selectedId={state.settings.themeId}
          onSelect={(id) => {
            report('theme', id);
            show({ settings: { themeId: id } });
          }}
          lang={state.lang}
        />
        <Controls />
        <div style={{ height: 1200 }} />
      </div>
    </div>
  );
}

declare global {
  interface Window {
    __cardkit: {
      show: typeof show;
      reports: typeof reports;
      palette: () => CardPalette;
      frameElement: typeof stage.cardFrameElement;
      options: () => { id: string; name: string; group: string; palette: CardPalette }[];
    };
  }
}

window.__cardkit = {
  show,
  reports,
  palette: () => {
    const state = useHarness.getState();
    return (
      state.palette ??
      resolveCardPalette(state.settings, cardThemeSources.useStore.getState().selectedDetail)
    );
  },
  frameElement: stage.cardFrameElement,
  options: () => {
    const state = useHarness.getState();
    const sources = cardThemeSources.useStore.getState();
    return galleryOptions({
      cardStyle: state.settings.cardStyle,
      themeList: sources.themeList,
      themeDetails: sources.themeDetails,
      customPalette: state.settings.customPalette,
      lang: state.lang,
    });
  },
};

createRoot(document.getElementById('root')!).render(<Harness />);
