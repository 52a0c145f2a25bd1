// Edits that a field shows but has not yet handed to its store. Whatever reads a setting that a
// field may still hold (a connection test, a save, a send) flushes them first, so it reads what
// the field shows.
const pending = new Set<() => void>();

/** Registers the flush of one field's pending edit; returns the function that drops it. */
export function holdPendingEdit(flush: () => void): () => void {
  pending.add(flush);
  return () => {
    pending.delete(flush);
  };
}

/** Hands every pending edit to its store now. */
export function flushPendingEdits(): void {
  for (const flush of [...pending]) flush();
}
