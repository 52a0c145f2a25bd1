// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../testing/fakeBridge';
import { releaseCompositingSoon, startCompositingPass, watchCompositedMotion } from './compositing';
import { BRIDGE_GLOBAL, type ShellBridge } from './shellBridge';

let frames: FrameRequestCallback[] = [];

/** Runs the frames asked for so far; answers how many ran. */
function nextFrame(): number {
  const now = frames;
  frames = [];
  now.forEach((callback) => callback(0));
  return now.length;
}

async function settle() {
  while (nextFrame() > 0) await Promise.resolve();
  await Promise.resolve();
}

function desktop(drawing: ShellBridge['drawing']): FakeBridge {
  const bridge = installFakeBridge({ release_compositing: () => null });
  (window as unknown as Record<string, ShellBridge>)[BRIDGE_GLOBAL].drawing = drawing;
  return bridge;
}

const released = (bridge: FakeBridge) =>
  bridge.calls.filter((c) => c.cmd === 'release_compositing').length;

function transition(propertyName: string): Event {
  const event = new Event('transitionstart', { bubbles: true });
  Object.defineProperty(event, 'propertyName', { value: propertyName });
  return event;
}

beforeEach(() => {
  frames = [];
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
    frames.push(callback);
    return frames.length;
  });
});

afterEach(async () => {
  await settle();
  vi.unstubAllGlobals();
  delete (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL];
});

describe('releaseCompositingSoon', () => {
  it('asks the shell once after the second frame, for any number of calls meanwhile', async () => {
    const bridge = desktop('software');
    releaseCompositingSoon();
    releaseCompositingSoon();
    nextFrame();
    releaseCompositingSoon();
    expect(released(bridge)).toBe(0);
    nextFrame();
    expect(released(bridge)).toBe(1);
    releaseCompositingSoon();
    await settle();
    expect(released(bridge)).toBe(2);
  });

  it.each([
    ['a view drawing on a GPU', 'gpu' as const],
    ['a shell that does not say how it draws', undefined],
  ])('asks nothing of %s', async (_name, drawing) => {
    const bridge = desktop(drawing);
    releaseCompositingSoon();
    await settle();
    expect(bridge.calls).toEqual([]);
  });

  it('asks nothing in browser mode', async () => {
    releaseCompositingSoon();
    expect(frames).toEqual([]);
  });

  it('keeps working after the shell refused', async () => {
    const bridge = installFakeBridge({});
    (window as unknown as Record<string, ShellBridge>)[BRIDGE_GLOBAL].drawing = 'software';
    releaseCompositingSoon();
    await settle();
    releaseCompositingSoon();
    await settle();
    expect(bridge.calls.map((c) => c.cmd)).toEqual(['release_compositing', 'release_compositing']);
  });
});

describe('startCompositingPass', () => {
  it('leaves the document and its scroll position as they were', () => {
    const before = document.documentElement.innerHTML;
    const root = document.scrollingElement ?? document.documentElement;
    const seen: number[] = [];
    let top = 0;
    Object.defineProperty(root, 'scrollTop', {
      configurable: true,
      get: () => top,
      set: (value: number) => {
        seen.push(value);
        top = value;
      },
    });
    try {
      startCompositingPass();
    } finally {
      delete (root as unknown as Record<string, unknown>).scrollTop;
    }
    expect(seen).toEqual([1, 0]);
    expect(top).toBe(0);
    expect(document.documentElement.innerHTML).toBe(before);
  });
});

describe('watchCompositedMotion', () => {
  it.each([
    ['transform', 1],
    ['opacity', 1],
    ['backdrop-filter', 1],
    ['color', 0],
    ['top', 0],
    ['box-shadow', 0],
  ])('a transition of %s starting asks %i time(s)', async (property, times) => {
    const bridge = desktop('software');
    const stop = watchCompositedMotion();
    document.body.dispatchEvent(transition(property));
    await settle();
    stop();
    expect(released(bridge)).toBe(times);
  });

  it('an animation starting asks; nothing once the watch has stopped', async () => {
    const bridge = desktop('software');
    const stop = watchCompositedMotion();
    document.body.dispatchEvent(new Event('animationstart', { bubbles: true }));
    await settle();
    expect(released(bridge)).toBe(1);
    stop();
    document.body.dispatchEvent(new Event('animationstart', { bubbles: true }));
    document.body.dispatchEvent(transition('transform'));
    await settle();
    expect(released(bridge)).toBe(1);
  });

  it('watches nothing where the view draws on a GPU', async () => {
    const bridge = desktop('gpu');
    const stop = watchCompositedMotion();
    document.body.dispatchEvent(transition('transform'));
    await settle();
    stop();
    expect(bridge.calls).toEqual([]);
  });
});
