import type { PersistOptions, PersistStorage, StorageValue } from 'zustand/middleware';
import { parseJsonText } from '../services/jsonText';

/** Version of every stored entry: `{"state": …, "version": 0}`. */
export const STORED_VERSION = 0;

type StoredFields = Record<string, unknown>;

function localStore(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    // Only the storage's getter is tried: a web view that refuses storage throws there.
    return null;
  }
}

/** The text stored under `key`; null when there is none or the storage refuses the read. */
export function readStoredText(key: string): string | null {
  const storage = localStore();
  if (!storage) return null;
  try {
    return storage.getItem(key);
  } catch {
    // Only the storage's own read is tried: a refused read is nothing stored.
    return null;
  }
}

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * Reads one entry. Gives its `state` only when the text is valid JSON of an object whose
 * `version` is 0 and whose `state` is an object; anything else is ignored (and left in storage).
 */
export function readStoredState(key: string): StoredFields | null {
  const text = readStoredText(key);
  if (text === null) return null;
  const parsed = parseJsonText(text)?.value;
  if (!isPlainObject(parsed)) return null;
  if (parsed.version !== STORED_VERSION) {
    console.error(`Stored entry "${key}" has version ${String(parsed.version)}; ignored`);
    return null;
  }
  return isPlainObject(parsed.state) ? parsed.state : null;
}

/** A write that the storage refused (quota, access), with the storage's own name and message. */
export class StorageRefused extends Error {
  constructor(cause: unknown) {
    const refusal = cause instanceof Error || cause instanceof DOMException ? cause : undefined;
    super(refusal ? refusal.message : String(cause));
    this.name = refusal?.name ?? 'Error';
  }
}

/** Writes one entry; throws StorageRefused when the storage refuses the write. */
export function writeStoredStateOrThrow(key: string, state: unknown): void {
  const storage = localStore();
  if (!storage) return;
  const text = JSON.stringify({ state, version: STORED_VERSION });
  try {
    storage.setItem(key, text);
  } catch (error) {
    throw new StorageRefused(error);
  }
}

/** Runs a store change whose refused storage write leaves it in memory, unreported; any other
 * failure is thrown on. */
export function quietly(write: () => void): void {
  try {
    write();
  } catch (error) {
    if (!(error instanceof StorageRefused)) throw error;
    // The change stays in memory; the stored copy keeps its last written state.
  }
}

/** Writes one entry; a storage that cannot be used leaves the store working in memory. */
export function writeStoredState(key: string, state: unknown): void {
  // Quota or access failure: the running page keeps the value.
  quietly(() => writeStoredStateOrThrow(key, state));
}

/**
 * Options for zustand's persist middleware over local storage under `key`.
 * `pick` reads the stored state into the fields laid over the defaults, checking each against
 * its type and allowed values (a `fieldsOf` reader of storedFields.ts): what does not fit is
 * skipped. Loading writes nothing: the middleware's writes are suppressed while it loads.
 * With `reportWriteFailure`, a failed write throws out of the store's setter.
 */
export function localPersistence<S, P>(
  key: string,
  partialize: (state: S) => P,
  pick: (stored: StoredFields) => Partial<S> | undefined,
  { reportWriteFailure = false }: { reportWriteFailure?: boolean } = {},
): PersistOptions<S, P> {
  let loading = false;
  const storage: PersistStorage<P> = {
    getItem: () => {
      loading = true;
      const state = readStoredState(key);
      return state === null ? null : ({ state, version: STORED_VERSION } as StorageValue<P>);
    },
    setItem: (_name, value) => {
      if (loading) return;
      // Reported: the change stays in memory and the store's setter throws the failure to
      // the flow that made it.
      if (reportWriteFailure) writeStoredStateOrThrow(key, value.state);
      else writeStoredState(key, value.state);
    },
    removeItem: () => undefined,
  };
  return {
    name: key,
    version: STORED_VERSION,
    storage,
    partialize,
    merge: (persisted, current) =>
      isPlainObject(persisted) ? { ...current, ...(pick(persisted) ?? {}) } : current,
    onRehydrateStorage: () => () => {
      loading = false;
    },
  };
}
