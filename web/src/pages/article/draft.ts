import { ARTICLE_DRAFT_KEY } from '../../store/pages';
import { SAMPLE_ARTICLE } from './sampleArticle';

/** The stored draft, or the sample article when there is none or storage cannot be read. */
export function loadDraft(): string {
  try {
    return localStorage.getItem(ARTICLE_DRAFT_KEY) ?? SAMPLE_ARTICLE;
  } catch {
    return SAMPLE_ARTICLE;
  }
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
