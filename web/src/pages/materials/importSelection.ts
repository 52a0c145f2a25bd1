// The import selection kept in local storage: a plain JSON object (no store envelope). Each
// write reads the stored object, lays the changed fields over it and writes it whole.
import { parseJsonText } from '../../services/jsonText';
import { isPlainObject, readStoredText } from '../../store/persistence';
import type { WeReadId } from './wereadApi';

export const WEREAD_STATE_KEY = 'quorvel-weread-state';

export interface ImportSelection {
  query: string;
  selectedBookId: string | null;
  selectedNoteIds: string[];
}

/** The stored form of a selection change; numeric ids are written as they are. */
export interface SelectionChange {
  query?: string;
  selectedBookId?: WeReadId | null;
  selectedNoteIds?: WeReadId[];
}

/** Any stored value as a selection: wrong kinds take their defaults, non-text note ids drop. */
export function normaliseSelection(value: unknown): ImportSelection {
  const stored = isPlainObject(value) ? value : {};
  return {
    query: typeof stored.query === 'string' ? stored.query : '',
    selectedBookId: typeof stored.selectedBookId === 'string' ? stored.selectedBookId : null,
    selectedNoteIds: Array.isArray(stored.selectedNoteIds)
      ? stored.selectedNoteIds.filter((id): id is string => typeof id === 'string')
      : [],
  };
}

export function readSelection(): ImportSelection {
  const text = readStoredText(WEREAD_STATE_KEY);
  const parsed = text === null ? null : parseJsonText(text);
  return normaliseSelection(parsed ? parsed.value : null);
}

export function saveSelection(change: SelectionChange): void {
  const next = { ...readSelection(), ...change };
  try {
    localStorage.setItem(WEREAD_STATE_KEY, JSON.stringify(next));
  } catch {
    // Only the storage's write is tried: refused (quota, access), the page keeps what it holds.
  }
}
