// @vitest-environment jsdom
import { act, useLayoutEffect } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { $, mount, resetSettings, unmount } from '../../testing/componentHost';
import { installFakeBridge, type FakeBridge } from '../../testing/fakeBridge';
import { InspirationPage, type HomeStarLayerProps } from './InspirationPage';

let bridge: FakeBridge | null = null;

beforeEach(resetSettings);
afterEach(() => {
  unmount();
  bridge?.uninstall();
  bridge = null;
});

describe('home view', () => {
  it('has the centre column in its place under the hint from the first frame', () => {
    // What the column was when the page first reached the screen, before any effect ran.
    const firstFrame: string[] = [];
    let tell: (shown: boolean) => void = () => undefined;
    function StarLayer({ onHintChange }: HomeStarLayerProps) {
      tell = onHintChange;
      useLayoutEffect(() => {
        firstFrame.push(document.querySelector('.chat-home-column')!.className);
      }, []);
      return null;
    }
    mount(<InspirationPage onOpenTip={() => undefined} starLayer={StarLayer} />);
    expect(firstFrame).toEqual(['chat-home-column with-hint']);
    act(() => tell(false));
    expect($('.chat-home-column')!.className).toBe('chat-home-column');
  });

  it('takes up the backdrop blurs only once its first frame is drawn', async () => {
    const firstFrame: string[] = [];
    function StarLayer() {
      useLayoutEffect(() => {
        firstFrame.push(document.querySelector('.chat-home')!.className);
      }, []);
      return null;
    }
    mount(<InspirationPage onOpenTip={() => undefined} starLayer={StarLayer} />);
    expect(firstFrame).toEqual(['chat-home']);
    expect($('.chat-home')!.className).toBe('chat-home');
    // The page's own wait is a frame and the task after it; this one is queued behind it.
    await act(() => new Promise<void>((done) => requestAnimationFrame(() => setTimeout(done, 0))));
    expect($('.chat-home')!.className).toBe('chat-home chat-home-drawn');
  });
});

describe('history panel', () => {
  it("takes the shell's tool tip down each time it opens", () => {
    bridge = installFakeBridge({ hide_tooltip: () => null });
    mount(<InspirationPage onOpenTip={() => undefined} starLayer={() => null} />);
    const hides = () => bridge!.calls.filter((c) => c.cmd === 'hide_tooltip').length;
    const before = hides();
    for (const round of [1, 2]) {
      act(() => $<HTMLButtonElement>('.chat-history-button')!.click());
      expect($('.chat-history')).not.toBeNull();
      expect(hides()).toBe(before + round);
      act(() => $<HTMLButtonElement>('.chat-history-close')!.click());
      expect($('.chat-history')).toBeNull();
    }
  });
});
