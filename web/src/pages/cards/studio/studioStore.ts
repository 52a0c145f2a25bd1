// The card studio's page store, composed of one slice per concern: the manual form, the card
// settings, the AI copy and the layout presets block, beside the panel widths. Reset whenever the
// page opens; a flow that ends after the page was left still writes its cards into CardStore, but
// its messages are dropped with the page.
import { create } from 'zustand';
import { invokeCommand } from '../../../bridge/commands';
import { useLangStore } from '../../../i18n/langStore';
import { ModelChat } from '../../../services/model';
import { openTextFile, saveTextFile } from '../../../services/textFiles';
import { useConfigStore } from '../../../store/configStore';
import { createPageSession } from '../../../store/pageSession';
import { createCardCopyAiSlice } from './cardCopyAiSlice';
import { createCardFormSlice } from './cardFormSlice';
import { createCardSettingsSlice } from './cardSettingsSlice';
import { CardStore, quietly } from './cardStore';
import { createLayoutPresetsSlice } from './layoutPresetsSlice';
import { clampPanelWidth, PANEL_MIN, type PanelSide } from './panelWidths';
import { initialStudioState, type GenerationMode, type StudioState } from './studioState';
import type { StudioDeps, StudioSliceContext } from './studioSlice';
import { studioTexts } from './studioTexts';

export { quietly };
export { COPIED_MS } from './cardCopyAiSlice';
export { completeSections } from './cardFormSlice';
export { initialStudioState } from './studioState';
export type { GenerationMode, StudioSettings, StudioState } from './studioState';
export type { StudioDeps } from './studioSlice';

export function createStudio(deps: StudioDeps) {
  const useStore = create<StudioState>()(initialStudioState);
  const get = useStore.getState;
  const set = (fields: Partial<StudioState>) => useStore.setState(fields);
  const session = createPageSession<StudioState>(set);
  const context: StudioSliceContext = {
    deps,
    get,
    set,
    session,
    t: () => studioTexts(deps.lang()),
  };
  const { loadActiveCopy, ...form } = createCardFormSlice(context);
  const settings = createCardSettingsSlice(context);
  const ai = createCardCopyAiSlice(context);
  const presets = createLayoutPresetsSlice(context);

  /** Opens the page afresh in `mode` (the materials hand-over opens it in AI mode). */
  function openStudio(mode: GenerationMode = 'manual'): void {
    session.open();
    endPanelResize();
    useStore.setState({ ...initialStudioState(), mode }, true);
    // The form shows the copy of the card it edits: the active card's, the sample without one.
    loadActiveCopy();
    ai.syncTextModel();
  }

  function closeStudio(): void {
    session.end();
    endPanelResize();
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
    ...form,
    ...settings,
    ...ai,
    ...presets,
    startPanelResize,
    endPanelResize,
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
