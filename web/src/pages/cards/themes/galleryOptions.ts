// The options of the colour-theme gallery, in their order, and moving between them.
import type { Lang } from '../../../i18n/langStore';
import type { ThemeMeta, ThemeSummary } from '../../../services/themeTypes';
import { articleThemePalette } from '../frame/cardPalette';
import { cardKitTexts } from '../stage/cardKitTexts';
import {
  CUSTOM_THEME_ID,
  FAMILY_THEME_ID,
  cardStyleOf,
  cardThemes,
  type CardPalette,
} from '../frame/cardTables';

export type ThemeGroup = 'card' | 'base' | 'image' | 'custom';

export interface ThemeOption {
  id: string;
  name: string;
  group: ThemeGroup;
  palette: CardPalette;
}

export interface GalleryInputs {
  cardStyle: string;
  themeList: readonly ThemeSummary[];
  themeDetails: Readonly<Record<string, ThemeMeta>>;
  customPalette: CardPalette;
  lang: Lang;
}

/** Follow the style, the card themes, the article themes in list order, then custom. */
export function galleryOptions({
  cardStyle,
  themeList,
  themeDetails,
  customPalette,
  lang,
}: GalleryInputs): ThemeOption[] {
  const t = cardKitTexts(lang);
  const detail = (id: string) => (Object.hasOwn(themeDetails, id) ? themeDetails[id] : undefined);
  return [
    {
      id: FAMILY_THEME_ID,
      name: t.familyTheme,
      group: 'card',
      palette: cardStyleOf(cardStyle).palette,
    },
    ...cardThemes.map((theme): ThemeOption => ({ ...theme, group: 'card' })),
    ...themeList.map((theme): ThemeOption => {
      const loaded = detail(theme.id);
      return {
        id: theme.id,
        name: theme.name,
        group: theme.id.startsWith('tavin-') ? 'image' : 'base',
        palette: loaded
          ? articleThemePalette(loaded)
          : {
              background: '#FFFFFF',
              foreground: theme.primary,
              accent: theme.primary,
              muted: '#64748B',
            },
      };
    }),
    { id: CUSTOM_THEME_ID, name: t.customColors, group: 'custom', palette: customPalette },
  ];
}
