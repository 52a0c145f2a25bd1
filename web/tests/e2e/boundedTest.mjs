// `it` of node:test with a bound of its own for each browser test, so that a test that hangs
// fails by itself with its name, long before its file reaches the suite's per-file limit.
import { it as nodeIt } from 'node:test';

/** Longer than any test takes on a loaded 2-core machine; far below the per-file limit. */
export const TEST_BOUND_MS = 120_000;

export function it(name, options, fn) {
  if (typeof options === 'function') return nodeIt(name, { timeout: TEST_BOUND_MS }, options);
  return nodeIt(name, { timeout: TEST_BOUND_MS, ...options }, fn);
}
