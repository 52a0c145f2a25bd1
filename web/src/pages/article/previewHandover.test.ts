import { describe, expect, it } from 'vitest';
import { createPreviewHandover, expectedLoadMs, type HandoverClock } from './previewHandover';

/** More timers than this in one advance is a handover that keeps setting them: it fails. */
const TIMER_LIMIT = 1000;

/** A clock whose time moves only when the test moves it; due timers run in order. */
function fakeClock() {
  let time = 0;
  let next = 1;
  const timers = new Map<number, { at: number; run: () => void }>();
  const clock: HandoverClock = {
    now: () => time,
    setTimer: (run, ms) => {
      timers.set(next, { at: time + ms, run });
      return next++;
    },
    clearTimer: (id) => void timers.delete(id),
  };
  const advance = (ms: number) => {
    const end = time + ms;
    for (let run = 0; ; run += 1) {
      if (run === TIMER_LIMIT) {
        throw new Error(`more than ${TIMER_LIMIT} timers ran within ${ms} ms`);
      }
      const due = [...timers.entries()]
        .filter(([, t]) => t.at <= end)
        .sort((a, b) => a[1].at - b[1].at)[0];
      if (!due) break;
      timers.delete(due[0]);
      time = due[1].at;
      due[1].run();
    }
    time = end;
  };
  return { clock, advance, pending: () => timers.size };
}

const doc = (length: number, mark = 'x') => mark.repeat(length);

/** A handover whose frame has drawn a first document of `length` in `loadMs`. */
function measured(length: number, loadMs: number) {
  const c = fakeClock();
  const shown: string[] = [];
  const numbers: number[] = [];
  const handover = createPreviewHandover(c.clock, (d, n) => {
    shown.push(d);
    numbers.push(n);
  });
  handover.offer(doc(length, 'a'));
  c.advance(loadMs);
  handover.drawn(numbers[0]);
  return { ...c, shown, numbers, handover, drawnLast: () => handover.drawn(numbers.at(-1)!) };
}

describe('preview handover', () => {
  it('hands the first document over at once, before any load was measured', () => {
    const { shown } = measured(10, 0);
    expect(shown).toEqual(['a'.repeat(10)]);
  });

  it('hands a document over at once when the writer paused longer than its load', () => {
    const { shown, handover, advance } = measured(1000, 200);
    handover.input();
    advance(400);
    handover.offer(doc(1000, 'b'));
    expect(shown.at(-1)).toBe('b'.repeat(1000));
  });

  it('holds a long document while keys come faster than its load, and hands over the newest at the pause', () => {
    const { shown, handover, advance } = measured(1000, 1500);
    handover.input();
    advance(300);
    handover.offer(doc(1000, 'b'));
    // Keys every 420 ms, each render's document newer than the last.
    for (const mark of ['c', 'd', 'e']) {
      handover.input();
      advance(420);
      handover.offer(doc(1000, mark));
      expect(shown).toHaveLength(1);
    }
    handover.input();
    advance(1499);
    expect(shown).toHaveLength(1);
    advance(1);
    expect(shown).toEqual(['a'.repeat(1000), 'e'.repeat(1000)]);
  });

  it('scales the expected load with the length of the document', () => {
    // A 20-times longer document (a large paste) is expected to load 20 times as long.
    const { shown, handover, advance } = measured(1000, 100);
    handover.input();
    advance(500);
    handover.offer(doc(20000, 'b'));
    expect(shown).toHaveLength(1);
    advance(1499);
    expect(shown).toHaveLength(1);
    advance(1);
    expect(shown.at(-1)).toBe('b'.repeat(20000));
  });

  it('learns from each load: a faster load lets the next document in sooner', () => {
    const { shown, handover, advance, drawnLast } = measured(1000, 2000);
    advance(3000);
    handover.offer(doc(1000, 'b'));
    advance(100);
    drawnLast();
    handover.input();
    advance(150);
    handover.offer(doc(1000, 'c'));
    expect(shown.at(-1)).toBe('c'.repeat(1000));
  });

  it('measures only a load of a document it handed over', () => {
    const { shown, handover, advance, drawnLast } = measured(1000, 100);
    // A second report of the same document (none handed since) changes nothing.
    advance(5000);
    drawnLast();
    handover.input();
    advance(150);
    handover.offer(doc(1000, 'b'));
    expect(shown.at(-1)).toBe('b'.repeat(1000));
  });

  it('numbers the documents it hands over', () => {
    const { numbers, handover, advance } = measured(10, 0);
    for (const mark of ['b', 'c']) {
      advance(10);
      handover.offer(doc(10, mark));
    }
    expect(numbers).toEqual([1, 2, 3]);
  });

  // The frame took `ms` to parse and draw a document after it was handed over; the writer types
  // on and stops: the next document comes `ms` after the last key, as long as that cost was.
  it.each([
    ['a short one', 100],
    ['a long one', 1500],
    ['a very long one', 10_000],
  ])('waits after the last key for as long as the last document cost: %s', (_, ms) => {
    const { shown, handover, advance, drawnLast } = measured(1000, 0);
    handover.offer(doc(1000, 'b'));
    advance(ms);
    drawnLast();
    handover.input();
    handover.offer(doc(1000, 'c'));
    advance(ms - 1);
    expect(shown.at(-1)).toBe('b'.repeat(1000));
    advance(1);
    expect(shown.at(-1)).toBe('c'.repeat(1000));
  });

  // Reports that must not be taken as the cost of the document last handed over.
  it.each([
    ['a late report of the document before it', (numbers: number[]) => numbers.at(-2)!],
    ['a number never handed', (numbers: number[]) => numbers.at(-1)! + 1],
  ])('measures nothing from %s', (_, reported) => {
    // The last document measured cost 200 ms.
    const { shown, numbers, handover, advance } = measured(1000, 200);
    handover.offer(doc(1000, 'b'));
    advance(5000);
    handover.drawn(reported(numbers));
    handover.input();
    handover.offer(doc(1000, 'c'));
    advance(199);
    expect(shown.at(-1)).toBe('b'.repeat(1000));
    advance(1);
    expect(shown.at(-1)).toBe('c'.repeat(1000));
  });

  it('hands nothing over after it is disposed', () => {
    const { shown, handover, advance, pending } = measured(1000, 1000);
    handover.input();
    handover.offer(doc(1000, 'b'));
    expect(pending()).toBe(1);
    handover.dispose();
    expect(pending()).toBe(0);
    advance(5000);
    handover.offer(doc(1000, 'c'));
    expect(shown).toHaveLength(1);
  });
});

describe('expected load time', () => {
  it.each([
    ['nothing measured yet', null, 500, 0],
    ['the measured rate per character', { length: 1000, ms: 200 }, 500, 100],
    ['an empty document measured', { length: 0, ms: 200 }, 500, 0],
    ['a load of no time', { length: 1000, ms: 0 }, 500, 0],
  ])('%s', (_, last, length, ms) => {
    expect(expectedLoadMs(last, length)).toBe(ms);
  });
});
