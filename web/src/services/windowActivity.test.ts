// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import {
  markWindowActivity,
  watchWindowActivity,
  windowActive,
  type ActivitySource,
} from './windowActivity';

/** A window whose visibility and focus the test sets, firing the events a web view fires. */
function fakeWindow(hidden: boolean, focused: boolean) {
  const docTarget = new EventTarget();
  const winTarget = new EventTarget();
  const state = { hidden, focused };
  const source = {
    document: {
      get hidden() {
        return state.hidden;
      },
      hasFocus: () => state.focused,
      addEventListener: docTarget.addEventListener.bind(docTarget),
      removeEventListener: docTarget.removeEventListener.bind(docTarget),
    },
    window: {
      addEventListener: winTarget.addEventListener.bind(winTarget),
      removeEventListener: winTarget.removeEventListener.bind(winTarget),
    },
  } as unknown as ActivitySource;
  return {
    source,
    hide: (value: boolean) => {
      state.hidden = value;
      docTarget.dispatchEvent(new Event('visibilitychange'));
    },
    focus: (value: boolean) => {
      state.focused = value;
      winTarget.dispatchEvent(new Event(value ? 'focus' : 'blur'));
    },
  };
}

describe('window activity', () => {
  it.each([
    { hidden: false, focused: true, active: true },
    { hidden: false, focused: false, active: false },
    { hidden: true, focused: true, active: false },
    { hidden: true, focused: false, active: false },
  ])('hidden $hidden, focused $focused: active $active', ({ hidden, focused, active }) => {
    expect(windowActive(fakeWindow(hidden, focused).source)).toBe(active);
  });

  it('reports each change once, through blur, minimise and back, until stopped', () => {
    const w = fakeWindow(false, true);
    const changes = vi.fn();
    const stop = watchWindowActivity(changes, w.source);
    w.focus(false);
    w.hide(true); // minimised while unfocused: still inactive, no new report
    w.hide(false);
    w.focus(true);
    w.focus(true);
    expect(changes.mock.calls).toEqual([[false], [true]]);
    stop();
    w.focus(false);
    expect(changes).toHaveBeenCalledTimes(2);
  });

  it('marks the root element for the style sheet, from the state at the start on', () => {
    const root = document.createElement('html');
    const w = fakeWindow(false, false);
    const stop = markWindowActivity(root, w.source);
    expect(root.dataset.motion).toBe('paused');
    w.focus(true);
    expect(root.dataset.motion).toBe('on');
    w.hide(true);
    expect(root.dataset.motion).toBe('paused');
    stop();
  });
});
