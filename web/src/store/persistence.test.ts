// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { quietly, StorageRefused, writeStoredState, writeStoredStateOrThrow } from './persistence';

const refuseWrites = () =>
  vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
    throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
  });

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('refused storage writes', () => {
  it('are thrown as StorageRefused with the storage’s own name and message', () => {
    refuseWrites();
    let thrown: unknown;
    try {
      writeStoredStateOrThrow('k', { a: 1 });
    } catch (error) {
      thrown = error;
    }
    expect(thrown).toBeInstanceOf(StorageRefused);
    expect(String(thrown)).toBe('QuotaExceededError: The quota has been exceeded.');
  });

  it('leave the change unreported where it is written quietly', () => {
    refuseWrites();
    expect(() => quietly(() => writeStoredStateOrThrow('k', { a: 1 }))).not.toThrow();
    expect(() => writeStoredState('k', { a: 1 })).not.toThrow();
  });

  it('are the only failure a quiet write swallows', () => {
    const bug = new TypeError('cannot read properties of undefined');
    expect(() =>
      quietly(() => {
        throw bug;
      }),
    ).toThrow(bug);
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    expect(() => writeStoredState('k', cyclic)).toThrow(TypeError);
  });

  it('a granted write is stored', () => {
    writeStoredStateOrThrow('k', { a: 1 });
    expect(JSON.parse(localStorage.getItem('k') ?? '')).toEqual({ state: { a: 1 }, version: 0 });
  });
});
