// The card page: the card stage and the colour-theme gallery over the kit's theme sources.
import { useEffect } from 'react';
import { useLang } from '../../i18n/langStore';
import { PageFrame } from '../pageFrame';
import { resolveCardPalette } from './cardPalette';
import { CardStage } from './CardStage';
import { FAMILY_THEME_ID, type CardPalette } from './cardTables';
import { CardThemeGallery } from './CardThemeGallery';
import { loadCardThemes, resetCardThemes, selectCardTheme, useCardThemeSources } from './cardThemeSources';
import { galleryOptions } from './galleryOptions';
import { SAMPLE_CARD } from './sampleCard';
import { resetStage } from './stageStore';

const SETTINGS = {
  cardStyle: 'editorial',
  emphasisMode: 'numbers',
  width: 1080,
  height: 1440,
  titleFont: 64,
  bodyFont: 28,
  hasFooter: true,
};

const CUSTOM_PALETTE: CardPalette = {
  background: '#17202A',
  foreground: '#F8F4E8',
  accent: '#F2B84B',
  muted: '#BCC5C9',
};

const ignore = () => undefined;

/** The card page: the stage with the sample card and the colour-theme gallery. */
export function CardStudio() {
  const lang = useLang();
  const { themeList, themeDetails, selectedId, selectedDetail } = useCardThemeSources();

  useEffect(() => {
    resetStage();
    void loadCardThemes();
    void selectCardTheme(FAMILY_THEME_ID);
    return () => {
      resetCardThemes();
      resetStage();
    };
  }, []);

  const settings = { ...SETTINGS, themeId: selectedId, customPalette: CUSTOM_PALETTE };
  const palette = resolveCardPalette(settings, selectedDetail);
  const options = galleryOptions({
    cardStyle: settings.cardStyle,
    themeList,
    themeDetails,
    customPalette: CUSTOM_PALETTE,
    lang,
  });

  return (
    <PageFrame page="card">
      <div className="card-page" style={{ display: 'flex', height: '100%', minHeight: 0 }}>
        <div style={{ flex: 1, minWidth: 320, minHeight: 0, display: 'flex', flexDirection: 'column' }}>
          <CardStage
            cards={[]}
            activeIndex={0}
            settings={settings}
            palette={palette}
            sampleCopy={SAMPLE_CARD}
            lang={lang}
            onSelect={ignore}
            onStep={ignore}
            onImageMove={ignore}
          />
        </div>
        <div
          style={{
            width: 280,
            flexShrink: 0,
            padding: 14,
            borderLeft: '1px solid var(--border)',
            backgroundColor: 'var(--bg-secondary)',
            overflowY: 'auto',
          }}
        >
          <CardThemeGallery options={options} selectedId={selectedId} onSelect={(id) => void selectCardTheme(id)} lang={lang} />
        </div>
      </div>
    </PageFrame>
  );
}
