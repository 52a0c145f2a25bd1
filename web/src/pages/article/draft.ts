// The stored draft and the stored working text. The draft changes only by Save, Reset and the
// materials hand-over; the working text is the editor's text while it differs from the draft,
// kept so that unsaved typing outlives a page switch and a restart.
import { ARTICLE_DRAFT_KEY, ARTICLE_WORKING_KEY } from '../../store/pages';
import { readStoredText } from '../../store/persistence';
import { SAMPLE_ARTICLE } from './sampleArticle';

/** The stored draft, or the sample article when there is none or storage cannot be read. */
export function loadDraft(): string {
  return readStoredText(ARTICLE_DRAFT_KEY) ?? SAMPLE_ARTICLE;
}

/** Writes the draft; throws the storage's error (storage full, unavailable). */
export function saveDraftText(text: string): void {
  localStorage.setItem(ARTICLE_DRAFT_KEY, text);
}

export function removeDraft(): void {
  try {
    localStorage.removeItem(ARTICLE_DRAFT_KEY);
  } catch {
    // Storage unavailable: nothing was stored either.
  }
}

/** What the article page opens with: the working text when one is kept, else the draft. */
export interface ArticleOpening {
  text: string;
  /** The draft (or the sample article) that the text is compared with. */
  saved: string;
}

export function loadOpening(): ArticleOpening {
  const saved = loadDraft();
  return { text: loadWorkingText() ?? saved, saved };
}

function loadWorkingText(): string | null {
  return readStoredText(ARTICLE_WORKING_KEY);
}

/**
 * Keeps `text` as the working text, or drops the kept one when it equals the draft. Throws the
 * storage's error (storage full, unavailable).
 */
export function keepWorkingText(text: string, saved: string): void {
  if (text === saved) localStorage.removeItem(ARTICLE_WORKING_KEY);
  else localStorage.setItem(ARTICLE_WORKING_KEY, text);
}

export function removeWorkingText(): void {
  try {
    localStorage.removeItem(ARTICLE_WORKING_KEY);
  } catch {
    // Storage unavailable: nothing was stored either.
  }
}

/**
 * The materials hand-over: `text` becomes the draft and the article opens with it. Throws the
 * storage's error (storage full, unavailable): the article would open with the old text.
 */
export function replaceDraft(text: string): void {
  localStorage.setItem(ARTICLE_DRAFT_KEY, text);
  localStorage.removeItem(ARTICLE_WORKING_KEY);
}

/** True when a working text is kept that differs from the stored draft. */
export function hasUnsavedWorkingText(): boolean {
  const working = loadWorkingText();
  return working !== null && working !== loadDraft();
}
