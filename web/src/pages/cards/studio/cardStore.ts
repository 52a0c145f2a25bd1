// CardStore: the card studio's persisted state (source text, colour theme, custom palette,
// layout presets, the card set and its active card) under "quorvel-card-results".
// What is read back from storage is checked field by field: what fits is kept, the rest falls
// back to its default, so a hand-edited or damaged entry can never reach the drawing.
// A write that the storage refuses (quota) throws out of the operation that caused it, after the
// change was made in memory; an import of presets takes its change back.
import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import {
  isPlainObject,
  localPersistence,
  quietly,
  StorageRefused,
} from '../../../store/persistence';
import { fieldsOf, listOf, text, type Reader } from '../../../store/storedFields';
import type { CardCopy, CardImage, CardPalette, CardSection, ImageMode } from '../frame/cardTables';
import { imageModes } from '../frame/cardTables';
import { pictureDataUrlType } from '../pictures/pictureData';
import { readStoredPresets, type LayoutPreset } from './layoutPresets';
import { SAMPLE_SOURCE } from './sampleSource';

export const CARD_STORAGE_KEY = 'quorvel-card-results';

export interface LumaroPlanResult {
  recipe_id: string;
  recipe_label: string;
  family: string;
  short_title: string;
}

export interface CardEntry {
  copy: CardCopy;
  plan: LumaroPlanResult;
  image?: CardImage;
}

export interface CardStoreFields {
  source: string;
  themeId: string;
  customPalette: CardPalette;
  layoutPresets: LayoutPreset[];
  cards: CardEntry[];
  activeCardIndex: number;
}

export const DEFAULT_CUSTOM_PALETTE: Readonly<CardPalette> = Object.freeze({
  background: '#17202A',
  foreground: '#F8F4E8',
  accent: '#F2B84B',
  muted: '#BCC5C9',
});

export function defaultCardFields(): CardStoreFields {
  return {
    source: SAMPLE_SOURCE,
    themeId: 'family-default',
    customPalette: { ...DEFAULT_CUSTOM_PALETTE },
    layoutPresets: [],
    cards: [],
    activeCardIndex: 0,
  };
}

// ---- Readers of the stored entry ----

const finite = (value: unknown): value is number =>
  typeof value === 'number' && Number.isFinite(value);

const readSection = fieldsOf<CardSection>({ heading: text, body: text }, [
  'heading',
  'body',
]) as Reader<CardSection>;

/** A copy needs a title and a list of sections; up to six well-formed sections are kept. */
function readCopy(value: unknown): CardCopy | undefined {
  if (!isPlainObject(value) || typeof value.title !== 'string' || !Array.isArray(value.sections))
    return undefined;
  return {
    title: value.title,
    subtitle: typeof value.subtitle === 'string' ? value.subtitle : '',
    sections: (listOf(readSection)(value.sections) ?? []).slice(0, 6),
    footer: typeof value.footer === 'string' ? value.footer : '',
  };
}

/** A plan's four texts; one that is missing or not a text reads as empty. */
function readPlan(value: unknown): LumaroPlanResult {
  const plan = isPlainObject(value) ? value : {};
  const field = (name: keyof LumaroPlanResult) =>
    typeof plan[name] === 'string' ? (plan[name] as string) : '';
  return {
    recipe_id: field('recipe_id'),
    recipe_label: field('recipe_label'),
    family: field('family'),
    short_title: field('short_title'),
  };
}

const modeValues = imageModes.map((mode) => mode.value) as string[];

/** A picture needs a raster-image data URL and a known mode; numbers that do not fit take defaults. */
export function readCardImage(value: unknown): CardImage | undefined {
  if (!isPlainObject(value)) return undefined;
  const { src, mode } = value;
  if (pictureDataUrlType(src) === null) return undefined;
  if (typeof mode !== 'string' || !modeValues.includes(mode)) return undefined;
  const image: CardImage = {
    src: src as string,
    mode: mode as ImageMode,
    opacity:
      finite(value.opacity) && value.opacity >= 0.1 && value.opacity <= 1 ? value.opacity : 0.9,
    size: finite(value.size) && value.size > 0 ? value.size : 34,
  };
  if (pictureDataUrlType(value.originalSrc) !== null) {
    image.originalSrc = value.originalSrc as string;
  }
  if (typeof value.name === 'string') image.name = value.name;
  if (finite(value.x)) image.x = value.x;
  if (finite(value.y)) image.y = value.y;
  return image;
}

function readCardEntry(value: unknown): CardEntry | undefined {
  if (!isPlainObject(value)) return undefined;
  const copy = readCopy(value.copy);
  if (!copy) return undefined;
  const entry: CardEntry = { copy, plan: readPlan(value.plan) };
  const image = readCardImage(value.image);
  if (image) entry.image = image;
  return entry;
}

function readPalette(value: unknown): CardPalette | undefined {
  if (!isPlainObject(value)) return undefined;
  const palette = { ...DEFAULT_CUSTOM_PALETTE };
  for (const field of ['background', 'foreground', 'accent', 'muted'] as const) {
    if (typeof value[field] === 'string') palette[field] = value[field] as string;
  }
  return palette;
}

const readIndex: Reader<number> = (value) =>
  Number.isInteger(value) && (value as number) >= 0 ? (value as number) : undefined;

const pickStoredFields = fieldsOf<CardStoreFields>({
  source: text,
  themeId: text,
  customPalette: readPalette,
  layoutPresets: readStoredPresets,
  cards: listOf(readCardEntry),
  activeCardIndex: readIndex,
});

/** The stored fields over the defaults, the active index kept within the loaded set. */
export function pickStoredCards(stored: Record<string, unknown>): Partial<CardStoreFields> {
  const picked = pickStoredFields(stored) ?? {};
  if (picked.cards !== undefined || picked.activeCardIndex !== undefined) {
    const count = picked.cards?.length ?? 0;
    const index = picked.activeCardIndex ?? 0;
    picked.activeCardIndex = index < count ? index : 0;
  }
  return picked;
}

export function persistedCards(state: CardStoreFields): CardStoreFields {
  const { source, themeId, customPalette, layoutPresets, cards, activeCardIndex } = state;
  return { source, themeId, customPalette, layoutPresets, cards, activeCardIndex };
}

// ---- The store and its operations ----

export function createCardStore() {
  const useStore = create<CardStoreFields>()(
    persist(
      defaultCardFields,
      localPersistence<CardStoreFields, CardStoreFields>(
        CARD_STORAGE_KEY,
        persistedCards,
        pickStoredCards,
        { reportWriteFailure: true },
      ),
    ),
  );
  const get = useStore.getState;
  const set = (fields: Partial<CardStoreFields>) => useStore.setState(fields);

  const withCard = (index: number, change: (entry: CardEntry) => CardEntry) => {
    const cards = get().cards;
    if (index < 0 || index >= cards.length) return;
    set({ cards: cards.map((entry, at) => (at === index ? change(entry) : entry)) });
  };

  return {
    useStore,
    setSource: (source: string) => set({ source }),
    setThemeId: (themeId: string) => set({ themeId }),
    setCustomPalette: (fields: Partial<CardPalette>) =>
      set({ customPalette: { ...get().customPalette, ...fields } }),
    saveLayoutPreset: (preset: LayoutPreset) =>
      set({ layoutPresets: [...get().layoutPresets.filter((p) => p.id !== preset.id), preset] }),
    removeLayoutPreset: (id: string) =>
      set({ layoutPresets: get().layoutPresets.filter((p) => p.id !== id) }),
    /** A write refused by the storage leaves the list as it was, and throws the refusal on. */
    importLayoutPresets: (presets: LayoutPreset[]) => {
      const kept = get().layoutPresets;
      const ids = new Set(presets.map((p) => p.id));
      try {
        set({ layoutPresets: [...kept.filter((p) => !ids.has(p.id)), ...presets] });
      } catch (error) {
        if (error instanceof StorageRefused) quietly(() => set({ layoutPresets: kept }));
        throw error;
      }
    },
    setCards: (cards: CardEntry[]) => set({ cards, activeCardIndex: 0 }),
    setActiveCardIndex: (activeCardIndex: number) => set({ activeCardIndex }),
    setCardCopy: (index: number, copy: CardCopy) =>
      withCard(index, (entry) => ({ ...entry, copy })),
    setCardImage: (index: number, image?: CardImage) =>
      withCard(index, (entry) => {
        const { image: _old, ...rest } = entry;
        return image ? { ...rest, image } : rest;
      }),
    removeCard: (index: number) => {
      const cards = get().cards.filter((_entry, at) => at !== index);
      set({ cards, activeCardIndex: Math.max(0, Math.min(index, cards.length - 1)) });
    },
  };
}

export type CardStoreApi = ReturnType<typeof createCardStore>;

/** The studio's store; `MainLayout` hands the materials page's text to it with `setSource`. */
export const CardStore: CardStoreApi = createCardStore();
export const useCardStore = CardStore.useStore;

/** A store change outside a copy flow: a refused storage write leaves it in memory, unreported. */
export { quietly };
