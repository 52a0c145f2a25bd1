import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createStore } from 'zustand/vanilla';
import { RENDER_DELAY_MS, startRenderLoop } from './renderOnChange';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

/** A loop over two stores: `a` holds an input and a field that is none, `b` another input. */
function fixture() {
  const a = createStore(() => ({ input: 'x', other: 0 }));
  const b = createStore(() => ({ input: { id: 1 } }));
  const rendered: unknown[][] = [];
  const inputs = () => [a.getState().input, b.getState().input] as const;
  const stop = startRenderLoop({
    inputs,
    watch: [a.subscribe, b.subscribe],
    render: () => rendered.push([...inputs()]),
  });
  return { a, b, rendered, stop };
}

describe('the render loop', () => {
  it('renders once, the delay after it starts', () => {
    const f = fixture();
    vi.advanceTimersByTime(RENDER_DELAY_MS - 1);
    expect(f.rendered).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(f.rendered).toEqual([['x', { id: 1 }]]);
    vi.advanceTimersByTime(10 * RENDER_DELAY_MS);
    expect(f.rendered).toHaveLength(1);
  });

  it.each<[string, (f: ReturnType<typeof fixture>) => void, boolean]>([
    ['a new input value', (f) => f.a.setState({ input: 'y' }), true],
    ['a new object of equal content', (f) => f.b.setState({ input: { id: 1 } }), true],
    ['the same input value again', (f) => f.a.setState({ input: 'x' }), false],
    ['a field that is no input', (f) => f.a.setState({ other: 1 }), false],
  ])('after %s waits the delay again: %s', (_name, change, waits) => {
    const f = fixture();
    vi.advanceTimersByTime(200);
    change(f);
    vi.advanceTimersByTime(RENDER_DELAY_MS - 200);
    expect(f.rendered).toHaveLength(waits ? 0 : 1);
    vi.advanceTimersByTime(200);
    expect(f.rendered).toHaveLength(1);
    expect(f.rendered[0]).toEqual([f.a.getState().input, f.b.getState().input]);
  });

  it('renders nothing once stopped, whatever changes after', () => {
    const f = fixture();
    vi.advanceTimersByTime(200);
    f.stop();
    f.a.setState({ input: 'y' });
    f.b.setState({ input: { id: 2 } });
    vi.advanceTimersByTime(10 * RENDER_DELAY_MS);
    expect(f.rendered).toEqual([]);
  });
});
