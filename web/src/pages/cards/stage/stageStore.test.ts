import { describe, expect, it } from 'vitest';
import { createStage } from './stageStore';

const frame = (left: number, width: number) =>
  ({
    getBoundingClientRect: () => ({ left, top: 0, width, height: 100 }),
  }) as unknown as HTMLElement;

const pointer = (type: string, clientX = 0, clientY = 0) =>
  Object.assign(new Event(type), { clientX, clientY });

describe('two stages', () => {
  it('keep their own frames and image moves, each heard on its own pointer events', () => {
    const windows = [new EventTarget(), new EventTarget()];
    const [one, two] = windows.map((target) => createStage({ pointerEvents: () => target }));
    const reports: [string, number, number][] = [];
    const shown = frame(100, 200);
    one.registerCardFrame(0, shown);
    one.startImageDrag({ frame: shown, report: (x, y) => reports.push(['one', x, y]) });
    two.startImageDrag({ frame: frame(0, 100), report: (x, y) => reports.push(['two', x, y]) });

    windows[0].dispatchEvent(pointer('pointermove', 150, 50));
    windows[0].dispatchEvent(pointer('pointermove', 400, -10));
    windows[0].dispatchEvent(pointer('pointerup'));
    windows[0].dispatchEvent(pointer('pointermove', 150, 50));
    windows[1].dispatchEvent(pointer('pointermove', 20, 30));

    expect(reports).toEqual([
      ['one', 25, 50],
      ['one', 95, 5],
      ['two', 20, 30],
    ]);
    expect(one.useStore.getState().drag).toBeNull();
    expect(two.useStore.getState().drag).not.toBeNull();
    expect(one.cardFrameElement(0)).toBe(shown);
    expect(two.cardFrameElement(0)).toBeUndefined();
    two.resetStage();
    windows[1].dispatchEvent(pointer('pointermove', 20, 30));
    expect(reports).toHaveLength(3);
  });
});
