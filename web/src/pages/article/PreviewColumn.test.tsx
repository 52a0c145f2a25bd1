// @vitest-environment jsdom
import { act, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { $, mount, unmount } from '../../testing/componentHost';
import { zhArticleTexts } from './articleTexts';
import { LOAD_DRAWN_WAIT_MS, PreviewColumn } from './PreviewColumn';

// The page's animation frames, run when a test draws one.
let frames: FrameRequestCallback[] = [];

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
  frames = [];
  vi.stubGlobal('requestAnimationFrame', (run: FrameRequestCallback) => frames.push(run));
  vi.stubGlobal('cancelAnimationFrame', (id: number) => {
    frames[id - 1] = () => {};
  });
});
afterEach(() => {
  unmount();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const article = (mark: string) =>
  `<!doctype html><html><body><div id="content">${mark.repeat(5000)}</div></body></html>`;

let setHostDocument: (document: string) => void = () => {};

/** The column with a document the test changes from outside, as the store does. */
function Host({ initial }: { initial: string }) {
  const [previewDocument, setDocument] = useState(initial);
  setHostDocument = setDocument;
  return (
    <PreviewColumn
      texts={zhArticleTexts}
      result={null}
      previewDocument={previewDocument}
      status=""
      toast={null}
      onCopy={() => {}}
      onDownload={() => {}}
      onReset={() => {}}
      onCollapse={() => {}}
    />
  );
}

const frame = () => $<HTMLIFrameElement>('.article-preview iframe')!;
const shown = () => frame().getAttribute('srcdoc') ?? '';
const offer = (previewDocument: string) => act(() => setHostDocument(previewDocument));
const loadEvent = () => act(() => void frame().dispatchEvent(new Event('load')));
/** The page draws its next frame, and its thread is free after it. */
const drawFrame = () =>
  act(() => {
    for (const run of frames.splice(0)) run(performance.now());
    vi.advanceTimersByTime(0);
  });
/** The frame loaded its document and the page drew it at once. */
const frameLoaded = () => {
  loadEvent();
  drawFrame();
};
const key = () =>
  act(() => {
    frame().ownerDocument.dispatchEvent(new KeyboardEvent('keydown', { key: 'a', bubbles: true }));
  });
const wait = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

describe('the preview column', () => {
  it('keeps a long document out of the frame while keys come faster than its load', () => {
    mount(<Host initial={article('a')} />);
    expect(shown()).toContain('aaaa');
    // The frame took 1500 ms to load its first document.
    wait(1500);
    frameLoaded();
    for (const mark of ['b', 'c', 'd']) {
      key();
      wait(420);
      offer(article(mark));
      expect(shown()).toContain('aaaa');
    }
    key();
    wait(1400);
    expect(shown()).toContain('aaaa');
    wait(100);
    expect(shown()).toContain('dddd');
    expect(shown()).toContain('data-scroll-top');
  });

  it('shows a document at once after a pause longer than the last load', () => {
    mount(<Host initial={article('a')} />);
    wait(200);
    frameLoaded();
    key();
    wait(400);
    offer(article('b'));
    expect(shown()).toContain('bbbb');
  });

  // A long document's layout and paint follow its load event and hold the page thread further.
  it('counts the load until the page drew the frame after it', () => {
    mount(<Host initial={article('a')} />);
    wait(200);
    loadEvent();
    wait(700);
    drawFrame();
    key();
    wait(420);
    offer(article('b'));
    expect(shown()).toContain('aaaa');
    wait(480);
    expect(shown()).toContain('bbbb');
  });

  it('counts the load without a drawn frame once the wait for one ends', () => {
    mount(<Host initial={article('a')} />);
    wait(200);
    loadEvent();
    wait(LOAD_DRAWN_WAIT_MS);
    key();
    wait(LOAD_DRAWN_WAIT_MS + 100);
    offer(article('b'));
    expect(shown()).toContain('aaaa');
    wait(100);
    expect(shown()).toContain('bbbb');
  });

  it('hands nothing to the frame once the column is gone', () => {
    mount(<Host initial={article('a')} />);
    wait(1500);
    frameLoaded();
    key();
    offer(article('b'));
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
