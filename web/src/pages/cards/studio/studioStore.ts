// Page state of the card studio and its flows: the manual form, the card settings, the AI mode,
// the layout presets block and the panel widths. Reset whenever the page opens; a flow that
// ends after the page was left still writes its cards into CardStore, but its messages are
// dropped with the page.
import { create } from 'zustand';
import { invokeCommand } from '../../../bridge/commands';
import { useLangStore } from '../../../i18n/langStore';
import { ModelChat, type ChatChunk, type ChatMessage } from '../../../services/model';
import { openTextFile, saveTextFile } from '../../../services/textFiles';
import { useConfigStore, type ConfigFields } from '../../../store/configStore';
import { failureMessage } from '../../../services/failureText';
import {
  cardCopyAiDefaults,
  cardSystemPrompt,
  parseCardReply,
  parseHighlights,
} from './cardCopyAi';
import { planCard, type Invoke } from './cardPlan';
import { CardStore, quietly, type CardEntry, type CardStoreApi } from './cardStore';

export { quietly };
import { layoutStyles, type CardCopy, type CardSection } from '../frame/cardTables';
import {
  appliedConfig,
  layoutPresetFileName,
  layoutPresetFileText,
  newPresetId,
  parseLayoutPresetFile,
  PRESET_FILE_FILTERS,
  presetToReplace,
  type LayoutPreset,
} from './layoutPresets';
import { configuredModels, pickTextModel, splitModelValue } from './modelOptions';
import { clampPanelWidth, PANEL_MIN, type PanelSide } from './panelWidths';
import { SAMPLE_CARD } from '../frame/sampleCard';
import { studioTexts, type StudioTexts } from './studioTexts';

export type GenerationMode = 'manual' | 'ai';

export interface StudioSettings {
  cardStyle: string;
  emphasisMode: string;
  width: number;
  height: number;
  titleFont: number;
  bodyFont: number;
  hasFooter: boolean;
}

export interface StudioState extends StudioSettings {
  mode: GenerationMode;
  form: CardCopy;
  contentWidth: number;
  settingsWidth: number;
  error: string;
  busy: boolean;
  // AI mode
  writingStyle: string;
  density: number;
  minCount: number;
  instruction: string;
  selectedModel: string;
  highlights: string;
  /** "provider/model" when the last AI copy came from another model than the chosen one. */
  answeredBy: string;
  copied: boolean;
  // Layout presets
  selectedPresetId: string;
  presetName: string;
  presetStatus: string;
}

export const COPIED_MS = 1600;

const cloneCopy = (copy: CardCopy): CardCopy => ({
  ...copy,
  sections: copy.sections.map((s) => ({ ...s })),
});

export function initialStudioState(): StudioState {
  return {
    mode: 'manual',
    form: cloneCopy(SAMPLE_CARD),
    cardStyle: 'editorial',
    emphasisMode: 'numbers',
    width: 1080,
    height: 1440,
    titleFont: 64,
    bodyFont: 28,
    hasFooter: true,
    contentWidth: 380,
    settingsWidth: 280,
    error: '',
    busy: false,
    ...cardCopyAiDefaults(),
    selectedModel: '',
    highlights: '',
    answeredBy: '',
    copied: false,
    selectedPresetId: '',
    presetName: '',
    presetStatus: '',
  };
}

type ChatFn = (
  messages: ChatMessage[],
  system?: string,
  model?: string,
  provider?: string,
) => AsyncIterable<ChatChunk>;

export interface StudioDeps {
  cards: CardStoreApi;
  invoke: Invoke;
  chat: ChatFn;
  config: () => Pick<ConfigFields, 'llmConfig' | 'providerConfigs'>;
  lang: () => string;
  saveTextFile: (
    text: string,
    name: string,
    filters: typeof PRESET_FILE_FILTERS,
  ) => Promise<boolean>;
  openTextFile: (filters: typeof PRESET_FILE_FILTERS) => Promise<string | null>;
  writeClipboard: (text: string) => Promise<void>;
  now: () => number;
  randomUUID?: () => string;
  setTimer: (run: () => void, ms: number) => unknown;
}

/** The sections in which both heading and body are non-blank, trimmed. */
export function completeSections(sections: readonly CardSection[]): CardSection[] {
  return sections
    .map((section) => ({ heading: section.heading.trim(), body: section.body.trim() }))
    .filter((section) => section.heading !== '' && section.body !== '');
}

/** Runs every write, then throws the first failure among them. */
function allWrites(...writes: (() => void)[]): void {
  let failure: { error: unknown } | null = null;
  for (const write of writes) {
    try {
      write();
    } catch (error) {
      failure ??= { error };
    }
  }
  if (failure) throw failure.error;
}

export function createStudio(deps: StudioDeps) {
  const useStore = create<StudioState>()(initialStudioState);
  const get = useStore.getState;
  const set = (fields: Partial<StudioState>) => useStore.setState(fields);
  const cards = deps.cards;
  const t = (): StudioTexts => studioTexts(deps.lang());
  // Each opening of the page is a session; a flow only writes page state of its own session.
  let session = 0;
  const live = (own: number) => (patch: Partial<StudioState>) => {
    if (own === session) set(patch);
  };

  /** Opens the page afresh in `mode` (the materials hand-over opens it in AI mode). */
  function openStudio(mode: GenerationMode = 'manual'): void {
    session += 1;
    endPanelResize();
    useStore.setState({ ...initialStudioState(), mode }, true);
    // The form shows the copy of the card it edits: the active card's, the sample without one.
    loadActiveCopy();
    syncTextModel();
  }

  function closeStudio(): void {
    session += 1;
    endPanelResize();
  }

  // ---- Cards and the manual form ----

  function loadActiveCopy(): void {
    const { cards: set_, activeCardIndex } = cards.useStore.getState();
    const entry = set_[activeCardIndex];
    if (entry) set({ form: cloneCopy(entry.copy) });
  }

  function setMode(mode: GenerationMode): void {
    set({ mode, error: '' });
    if (mode === 'manual') loadActiveCopy();
  }

  /** Every edit of the form also goes into the active card, as typed. */
  function editForm(form: CardCopy): void {
    set({ form });
    const { cards: list, activeCardIndex } = cards.useStore.getState();
    if (activeCardIndex < list.length)
      quietly(() => cards.setCardCopy(activeCardIndex, cloneCopy(form)));
  }

  const editField = (field: 'title' | 'subtitle' | 'footer', value: string) =>
    editForm({ ...get().form, [field]: value });

  function editSection(index: number, field: keyof CardSection, value: string): void {
    const form = get().form;
    editForm({
      ...form,
      sections: form.sections.map((s, at) => (at === index ? { ...s, [field]: value } : s)),
    });
  }

  function addSection(): void {
    const form = get().form;
    if (form.sections.length < 6)
      editForm({ ...form, sections: [...form.sections, { heading: '', body: '' }] });
  }

  function removeSection(index: number): void {
    const form = get().form;
    if (form.sections.length > 1)
      editForm({ ...form, sections: form.sections.filter((_s, at) => at !== index) });
  }

  function selectCard(index: number): void {
    quietly(() => cards.setActiveCardIndex(index));
    if (get().mode === 'manual') loadActiveCopy();
  }

  function stepCard(step: -1 | 1): void {
    const { cards: list, activeCardIndex } = cards.useStore.getState();
    if (list.length < 2) return;
    quietly(() => cards.setActiveCardIndex((activeCardIndex + step + list.length) % list.length));
    if (get().mode === 'manual') loadActiveCopy();
  }

  function moveImage(x: number, y: number): void {
    const { cards: list, activeCardIndex } = cards.useStore.getState();
    const image = list[activeCardIndex]?.image;
    if (image) quietly(() => cards.setCardImage(activeCardIndex, { ...image, x, y }));
  }

  async function createManualCard(): Promise<void> {
    const s = get();
    if (s.busy) return;
    const texts = t();
    const sections = completeSections(s.form.sections);
    const title = s.form.title.trim();
    if (title === '') return set({ error: texts.titleRequired });
    if (sections.length === 0) return set({ error: texts.sectionRequired });
    const own = session;
    const page = live(own);
    set({ busy: true, error: '' });
    const copy: CardCopy = {
      title,
      subtitle: s.form.subtitle.trim(),
      sections,
      footer: s.form.footer.trim(),
    };
    const { cards: before, activeCardIndex } = cards.useStore.getState();
    try {
      const plan = await planCard(deps.invoke, title);
      page({ form: cloneCopy(copy), highlights: '' });
      const active = before[activeCardIndex];
      if (active) {
        const list = before.map((entry, at) =>
          at === activeCardIndex ? { ...entry, copy, plan } : entry,
        );
        allWrites(
          () => cards.setCards(list),
          () => cards.setActiveCardIndex(activeCardIndex),
        );
      } else {
        cards.setCards([{ copy, plan }]);
      }
    } catch (error) {
      page({ error: `${texts.generateFailed}: ${failureMessage(error)}` });
    } finally {
      page({ busy: false });
    }
  }

  function resetCurrentCard(): void {
    const { busy } = get();
    const { cards: list, activeCardIndex } = cards.useStore.getState();
    if (busy || list.length === 0) return;
    quietly(() => cards.removeCard(activeCardIndex));
    const after = cards.useStore.getState();
    const entry = after.cards[after.activeCardIndex];
    set({ form: cloneCopy(entry ? entry.copy : SAMPLE_CARD), error: '', highlights: '' });
  }

  // ---- Settings ----

  function setSettings(fields: Partial<StudioSettings>): void {
    set(fields);
  }

  /** A style outside the layout styles takes the classic layout. */
  function chooseCardStyle(cardStyle: string): void {
    set(layoutStyles.has(cardStyle) ? { cardStyle } : { cardStyle, emphasisMode: 'default' });
  }

  // ---- AI card copy ----

  /** Keeps the selected text model in the configured list (call on every change of it). */
  function syncTextModel(): void {
    const { llmConfig, providerConfigs } = deps.config();
    const options = configuredModels(llmConfig, providerConfigs);
    const selectedModel = pickTextModel(get().selectedModel, options, llmConfig);
    if (selectedModel !== get().selectedModel) set({ selectedModel });
  }

  async function generateCards(): Promise<void> {
    const s = get();
    if (s.busy) return;
    const texts = t();
    const source = cards.useStore.getState().source;
    if (source.trim() === '') return set({ error: texts.sourceRequired });
    if (s.selectedModel === '') return set({ error: texts.modelRequired });
    const own = session;
    const page = live(own);
    set({ busy: true, highlights: '', error: '', answeredBy: '' });
    const before = cards.useStore.getState().cards;
    try {
      const system = cardSystemPrompt({
        lang: deps.lang(),
        styleId: s.writingStyle,
        density: s.density,
        minCount: s.minCount,
        instruction: s.instruction,
      });
      const { provider, model } = splitModelValue(s.selectedModel);
      let reply = '';
      for await (const item of deps.chat(
        [{ role: 'user', content: source }],
        system,
        model,
        provider,
      )) {
        reply += item.content;
        if (item.answeredBy)
          page({ answeredBy: `${item.answeredBy.provider}/${item.answeredBy.model}` });
      }
      const copies = parseCardReply(reply, s.minCount);
      const highlights = parseHighlights(reply);
      const plans = await Promise.all(copies.map((copy) => planCard(deps.invoke, copy.title)));
      const entries = copies.map((copy, at): CardEntry => {
        const image = before[at]?.image;
        return image ? { copy, plan: plans[at], image } : { copy, plan: plans[at] };
      });
      page({ highlights });
      cards.setCards(entries);
    } catch (error) {
      page({ error: `${texts.generateFailed}: ${failureMessage(error)}` });
    } finally {
      page({ busy: false });
    }
  }

  async function copyHighlights(): Promise<void> {
    const { highlights, busy } = get();
    if (highlights === '' || busy) return;
    const own = session;
    const page = live(own);
    try {
      await deps.writeClipboard(highlights);
      page({ copied: true });
      deps.setTimer(() => page({ copied: false }), COPIED_MS);
    } catch (error) {
      page({ error: `${t().copyFailed}: ${failureMessage(error)}` });
    }
  }

  // ---- Layout presets ----

  function selectPreset(id: string): void {
    const preset = cards.useStore.getState().layoutPresets.find((p) => p.id === id);
    set({ selectedPresetId: preset ? id : '', presetName: preset ? preset.name : '' });
  }

  function typePresetName(presetName: string): void {
    const { selectedPresetId } = get();
    const selected = cards.useStore.getState().layoutPresets.find((p) => p.id === selectedPresetId);
    set(
      selected && selected.name !== presetName
        ? { presetName, selectedPresetId: '' }
        : { presetName },
    );
  }

  function savePreset(): void {
    const texts = t();
    const s = get();
    const name = s.presetName.trim();
    if (name === '') return set({ presetStatus: texts.presetNameRequired });
    const store = cards.useStore.getState();
    const existing = presetToReplace(store.layoutPresets, s.selectedPresetId, name);
    const now = deps.now();
    const preset: LayoutPreset = {
      id: existing?.id ?? newPresetId(now, { randomUUID: deps.randomUUID }),
      name,
      config: {
        cardStyle: s.cardStyle,
        emphasisMode: s.emphasisMode,
        themeId: store.themeId,
        customPalette: { ...store.customPalette },
        width: s.width,
        height: s.height,
        titleFont: s.titleFont,
        bodyFont: s.bodyFont,
        hasFooter: s.hasFooter,
      },
      updatedAt: now,
    };
    try {
      cards.saveLayoutPreset(preset);
      set({ selectedPresetId: preset.id, presetName: name, presetStatus: texts.presetSaved });
    } catch (error) {
      set({ selectedPresetId: preset.id, presetName: name, presetStatus: failureMessage(error) });
    }
  }

  function applyPreset(): void {
    const s = get();
    const preset = cards.useStore.getState().layoutPresets.find((p) => p.id === s.selectedPresetId);
    if (!preset) return;
    const c = appliedConfig(preset.config, s.cardStyle);
    quietly(() => cards.setThemeId(c.themeId));
    quietly(() => cards.setCustomPalette(c.customPalette));
    set({
      cardStyle: c.cardStyle,
      emphasisMode: c.emphasisMode,
      width: c.width,
      height: c.height,
      titleFont: c.titleFont,
      bodyFont: c.bodyFont,
      hasFooter: c.hasFooter,
      presetName: preset.name,
      presetStatus: t().presetApplied,
    });
  }

  function deletePreset(): void {
    const { selectedPresetId } = get();
    if (selectedPresetId === '') return;
    quietly(() => cards.removeLayoutPreset(selectedPresetId));
    set({ selectedPresetId: '', presetName: '', presetStatus: t().presetDeleted });
  }

  async function exportPresets(): Promise<void> {
    const texts = t();
    const presets = cards.useStore.getState().layoutPresets;
    if (presets.length === 0) return set({ presetStatus: texts.noPresetsToExport });
    const page = live(session);
    const now = deps.now();
    try {
      const written = await deps.saveTextFile(
        layoutPresetFileText(presets, now),
        layoutPresetFileName(new Date(now)),
        PRESET_FILE_FILTERS,
      );
      if (written) page({ presetStatus: texts.presetsExported });
    } catch (error) {
      page({ presetStatus: `${texts.presetExportFailed}: ${failureMessage(error)}` });
    }
  }

  async function importPresets(): Promise<void> {
    const texts = t();
    const page = live(session);
    try {
      const text = await deps.openTextFile(PRESET_FILE_FILTERS);
      if (text === null) return;
      const presets = parseLayoutPresetFile(text);
      cards.importLayoutPresets(presets);
      page({ presetStatus: `${texts.presetsImported} (${presets.length})` });
    } catch (error) {
      page({ presetStatus: `${texts.presetImportFailed}: ${failureMessage(error)}` });
    }
  }

  // ---- Panel resizing ----

  let resize: {
    side: PanelSide;
    startX: number;
    startWidth: number;
    otherWidth: number;
    pageWidth: number;
  } | null = null;

  function onResizeMove(event: PointerEvent): void {
    if (!resize) return;
    const moved = event.clientX - resize.startX;
    const wanted =
      resize.side === 'content' ? resize.startWidth + moved : resize.startWidth - moved;
    const width = clampPanelWidth(
      wanted,
      PANEL_MIN[resize.side],
      resize.pageWidth,
      resize.otherWidth,
    );
    set(resize.side === 'content' ? { contentWidth: width } : { settingsWidth: width });
  }

  function endPanelResize(): void {
    if (typeof window === 'undefined') return;
    window.removeEventListener('pointermove', onResizeMove);
    window.removeEventListener('pointerup', endPanelResize);
    window.removeEventListener('pointercancel', endPanelResize);
    if (resize) {
      resize = null;
      document.documentElement.style.removeProperty('cursor');
      document.documentElement.style.removeProperty('user-select');
    }
  }

  /** Starts a drag of a panel's handle; the pointer moves it until released or cancelled. */
  function startPanelResize(side: PanelSide, clientX: number, pageWidth: number): void {
    endPanelResize();
    const s = get();
    resize = {
      side,
      startX: clientX,
      startWidth: side === 'content' ? s.contentWidth : s.settingsWidth,
      otherWidth: side === 'content' ? s.settingsWidth : s.contentWidth,
      pageWidth,
    };
    document.documentElement.style.setProperty('cursor', 'col-resize');
    document.documentElement.style.setProperty('user-select', 'none');
    window.addEventListener('pointermove', onResizeMove);
    window.addEventListener('pointerup', endPanelResize);
    window.addEventListener('pointercancel', endPanelResize);
  }

  return {
    useStore,
    openStudio,
    closeStudio,
    setMode,
    editField,
    editSection,
    addSection,
    removeSection,
    selectCard,
    stepCard,
    moveImage,
    createManualCard,
    resetCurrentCard,
    setSettings,
    chooseCardStyle,
    syncTextModel,
    setAi: (
      fields: Partial<
        Pick<StudioState, 'writingStyle' | 'density' | 'minCount' | 'instruction' | 'selectedModel'>
      >,
    ) => set(fields),
    generateCards,
    copyHighlights,
    selectPreset,
    typePresetName,
    savePreset,
    applyPreset,
    deletePreset,
    exportPresets,
    importPresets,
    startPanelResize,
    endPanelResize,
    /** For the picture and export flows: the error line and the busy flag of copy creation. */
    setError: (error: string) => set({ error }),
  };
}

export type Studio = ReturnType<typeof createStudio>;

export const studio: Studio = createStudio({
  cards: CardStore,
  invoke: (cmd, args) => invokeCommand(cmd, args),
  chat: (messages, system, model, provider) => ModelChat.chat(messages, system, model, provider),
  config: () => useConfigStore.getState(),
  lang: () => useLangStore.getState().lang,
  saveTextFile,
  openTextFile,
  writeClipboard: (text) => navigator.clipboard.writeText(text),
  now: () => Date.now(),
  randomUUID: typeof crypto?.randomUUID === 'function' ? () => crypto.randomUUID() : undefined,
  setTimer: (run, ms) => window.setTimeout(run, ms),
});
export const useStudio = studio.useStore;
