// @vitest-environment jsdom
import { act, useRef } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { $, mount, unmount } from '../../../testing/componentHost';
import type { PanelSide } from './panelWidths';
import type { PanelWidths } from './studioState';
import { usePanelResize } from './usePanelResize';

afterEach(unmount);

/** A page 1200 px wide with both handles, over widths that start at the studio's defaults. */
function fixture() {
  let widths: PanelWidths = { contentWidth: 380, settingsWidth: 280 };
  const store = {
    widths: () => widths,
    setWidths: (patch: Partial<PanelWidths>) => (widths = { ...widths, ...patch }),
  };
  function Page() {
    const page = useRef<HTMLDivElement>(null);
    const press = usePanelResize(page, store);
    return (
      <div ref={page} className="page">
        <div className="handle-content" onPointerDown={press('content')} />
        <div className="handle-settings" onPointerDown={press('settings')} />
      </div>
    );
  }
  mount(<Page />);
  Object.defineProperty($('.page'), 'clientWidth', { value: 1200 });
  const pointer = (type: string, clientX: number, target: EventTarget = window) =>
    act(() => void target.dispatchEvent(new MouseEvent(type, { bubbles: true, clientX })));
  return {
    widths: () => widths,
    press: (side: PanelSide, clientX: number) =>
      pointer('pointerdown', clientX, $(`.handle-${side}`)!),
    move: (clientX: number) => pointer('pointermove', clientX),
    release: (type = 'pointerup') => pointer(type, 0),
  };
}

const rootStyle = () => document.documentElement.style;

describe('dragging a panel handle', () => {
  it.each<[PanelSide, number, Partial<PanelWidths>]>([
    ['content', 100, { contentWidth: 480 }],
    ['content', 500, { contentWidth: 590 }],
    ['content', -300, { contentWidth: 260 }],
    ['settings', -100, { settingsWidth: 380 }],
    ['settings', -400, { settingsWidth: 490 }],
    ['settings', 200, { settingsWidth: 220 }],
  ])('of the %s panel by %i px sets it within its bounds', (side, moved, widths) => {
    const f = fixture();
    f.press(side, 600);
    expect([rootStyle().cursor, rootStyle().userSelect]).toEqual(['col-resize', 'none']);
    f.move(600 + moved);
    expect(f.widths()).toMatchObject(widths);
  });

  it.each(['pointerup', 'pointercancel'])('ends at %s: later moves change nothing', (type) => {
    const f = fixture();
    f.press('content', 600);
    f.move(650);
    f.release(type);
    f.move(700);
    expect(f.widths()).toEqual({ contentWidth: 430, settingsWidth: 280 });
    expect([rootStyle().cursor, rootStyle().userSelect]).toEqual(['', '']);
  });

  it('ends when the page goes in the middle of it', () => {
    const f = fixture();
    f.press('settings', 600);
    unmount();
    f.move(500);
    expect(f.widths()).toEqual({ contentWidth: 380, settingsWidth: 280 });
    expect([rootStyle().cursor, rootStyle().userSelect]).toEqual(['', '']);
  });

  it('starts a second drag from the widths the first one left', () => {
    const f = fixture();
    f.press('content', 600);
    f.move(640);
    f.release();
    f.press('settings', 600);
    f.move(560);
    expect(f.widths()).toEqual({ contentWidth: 420, settingsWidth: 320 });
  });
});
