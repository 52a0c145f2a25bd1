// @vitest-environment jsdom
import { act, useLayoutEffect } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { $, mount, resetSettings, unmount } from '../../testing/componentHost';
import { InspirationPage, type HomeStarLayerProps } from './InspirationPage';

beforeEach(resetSettings);
afterEach(unmount);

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
});
