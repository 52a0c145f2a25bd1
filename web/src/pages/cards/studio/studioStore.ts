// The card studio's page store, composed of one slice per concern: the manual form, the card
// settings, the AI copy and the layout presets block, beside the panel widths (their drag is the
// page's, usePanelResize). Reset whenever the page opens; a flow that ends after the page was
// left still writes its cards into CardStore, but its messages are dropped with the page.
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
import { initialStudioState, type PanelWidths, type StudioState } from './studioState';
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

  /** Opens the page afresh: every opening starts from the defaults, in manual mode. */
  function openStudio(): void {
    session.open();
    useStore.setState(initialStudioState(), true);
    // The form shows the copy of the card it edits: the active card's, the sample without one.
    loadActiveCopy();
    ai.syncTextModel();
  }

  function closeStudio(): void {
    session.end();
  }

  return {
    useStore,
    openStudio,
    closeStudio,
    ...form,
    ...settings,
    ...ai,
    ...presets,
    /** The side panels' widths, as a drag of their handles sets them. */
    setPanelWidths: (widths: Partial<PanelWidths>) => set(widths),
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
