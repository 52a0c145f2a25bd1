/**
 * Readers of stored values: each checks a value read back from local storage against its type
 * and allowed values and gives back what fits, or `undefined` when nothing of it does.
 * Records keep the stored order of their fields, so that a loaded value is written back in the
 * form it was read.
 */
import { isPlainObject } from './persistence';

export type Reader<T> = (value: unknown) => T | undefined;

type Readers<T> = { [K in keyof T]-?: Reader<NonNullable<T[K]>> };

// An own field even for a name such as "__proto__".
function setField(target: object, name: string, value: unknown): void {
  Object.defineProperty(target, name, {
    value,
    enumerable: true,
    writable: true,
    configurable: true,
  });
}

export const text: Reader<string> = (value) => (typeof value === 'string' ? value : undefined);

export function oneOf<T extends string>(allowed: readonly T[]): Reader<T> {
  return (value) =>
    typeof value === 'string' && (allowed as readonly string[]).includes(value)
      ? (value as T)
      : undefined;
}

/** A list: the items that fit, in order; the others are skipped. */
export function listOf<T>(item: Reader<T>): Reader<T[]> {
  return (value) => {
    if (!Array.isArray(value)) return undefined;
    const items: T[] = [];
    for (const entry of value) {
      const read = item(entry);
      if (read !== undefined) items.push(read);
    }
    return items;
  };
}

/**
 * A record: the fields that have a reader and fit it; unknown fields and fields that do not
 * fit are skipped. A record that lacks one of `required` after that does not fit at all.
 */
export function fieldsOf<T extends object>(
  readers: Readers<T>,
  required: readonly (keyof T)[] = [],
): Reader<Partial<T>> {
  return (value) => {
    if (!isPlainObject(value)) return undefined;
    const record: Record<string, unknown> = {};
    for (const [name, stored] of Object.entries(value)) {
      if (!Object.hasOwn(readers, name)) continue;
      const read = (readers as Record<string, Reader<unknown>>)[name](stored);
      if (read !== undefined) setField(record, name, read);
    }
    for (const name of required) {
      if (!Object.hasOwn(record, name)) return undefined;
    }
    return record as Partial<T>;
  };
}

/** A map: the entries whose key and value both fit, in stored order. */
export function mapOf<K extends string, V>(
  key: Reader<K>,
  item: Reader<V>,
): Reader<Partial<Record<K, V>>> {
  return (value) => {
    if (!isPlainObject(value)) return undefined;
    const map: Partial<Record<K, V>> = {};
    for (const [name, stored] of Object.entries(value)) {
      const id = key(name);
      const read = id === undefined ? undefined : item(stored);
      if (id !== undefined && read !== undefined) setField(map, id, read);
    }
    return map;
  };
}
