// The studio's manual form and the card set it edits: every edit of the form goes into the
// active card, and the form shows the copy of the card it edits.
import { failureMessage } from '../../../services/failureText';
import type { CardCopy, CardSection } from '../frame/cardTables';
import { SAMPLE_CARD } from '../frame/sampleCard';
import { planCard } from './cardPlan';
import { quietly } from './cardStore';
import { cloneCopy, type GenerationMode } from './studioState';
import type { StudioSliceContext } from './studioSlice';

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

export function createCardFormSlice({ deps, get, set, session, t }: StudioSliceContext) {
  const cards = deps.cards;

  /** The active card's copy into the form; the form stays as it is without one. */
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
    const page = session.current().setIn;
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

  return {
    loadActiveCopy,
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
    /** For the picture and export flows: the error line and the busy flag of copy creation. */
    setError: (error: string) => set({ error }),
  };
}
