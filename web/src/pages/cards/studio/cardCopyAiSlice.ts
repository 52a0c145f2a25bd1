// The studio's AI mode: the chosen text model, the generation of a card set from the source,
// and the copy of its highlights.
import { failureMessage } from '../../../services/failureText';
import { cardSystemPrompt, parseCardReply, parseHighlights } from './cardCopyAi';
import { planCard } from './cardPlan';
import type { CardEntry } from './cardStore';
import { configuredModels, pickTextModel, splitModelValue } from './modelOptions';
import type { StudioState } from './studioState';
import type { StudioSliceContext } from './studioSlice';

export const COPIED_MS = 1600;

export function createCardCopyAiSlice({ deps, get, set, session, t }: StudioSliceContext) {
  const cards = deps.cards;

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
    const page = session.current().setIn;
    set({ busy: true, highlights: '', error: '' });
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
    const page = session.current().setIn;
    try {
      await deps.writeClipboard(highlights);
      page({ copied: true });
      deps.setTimer(() => page({ copied: false }), COPIED_MS);
    } catch (error) {
      page({ error: `${t().copyFailed}: ${failureMessage(error)}` });
    }
  }

  return {
    syncTextModel,
    setAi: (
      fields: Partial<
        Pick<StudioState, 'writingStyle' | 'density' | 'minCount' | 'instruction' | 'selectedModel'>
      >,
    ) => set(fields),
    generateCards,
    copyHighlights,
  };
}
