// The studio's card settings: size, fonts, footer, layout style and emphasis.
import { layoutStyles } from '../frame/cardTables';
import type { StudioSettings } from './studioState';
import type { StudioSliceContext } from './studioSlice';

export function createCardSettingsSlice({ set }: StudioSliceContext) {
  return {
    setSettings: (fields: Partial<StudioSettings>) => set(fields),
    /** A style outside the layout styles takes the classic layout. */
    chooseCardStyle: (cardStyle: string) =>
      set(layoutStyles.has(cardStyle) ? { cardStyle } : { cardStyle, emphasisMode: 'default' }),
  };
}
