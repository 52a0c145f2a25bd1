// @vitest-environment jsdom
import { act, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mount, unmount } from '../../testing/componentHost';
import { zhArticleTexts } from './articleTexts';
import { DRAWN_WAIT_MS, PreviewColumn, REVEAL_WAIT_MS } from './PreviewColumn';

// The page's animation frames, run when a test draws one.
let animationFrames: FrameRequestCallback[] = [];

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
  animationFrames = [];
  vi.stubGlobal('requestAnimationFrame', (run: FrameRequestCallback) => animationFrames.push(run));
  vi.stubGlobal('cancelAnimationFrame', (id: number) => {
    animationFrames[id - 1] = () => {};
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

const frames = () => [...document.querySelectorAll<HTMLIFrameElement>('.article-preview iframe')];
/** The frame of the document handed over last. */
const frame = () => frames().at(-1)!;
const visible = (f: HTMLIFrameElement) => f.style.visibility === 'visible';
/** The document handed over last, shown or still hidden in its frame. */
const shown = () => frame().getAttribute('srcdoc') ?? '';
/** The document the writer sees. */
const seen = () =>
  frames()
    .filter(visible)
    .map((f) => f.getAttribute('srcdoc') ?? '');
const shownNumber = () => Number(/data-document="(\d+)"/.exec(shown())?.[1]);
const shownTop = () => Number(/data-scroll-top="(\d+)"/.exec(shown())?.[1]);
const offer = (previewDocument: string) => act(() => setHostDocument(previewDocument));
/** A message to the page from `source`, as a frame's script posts it. */
const post = (data: unknown, source: Window | null = frame().contentWindow) =>
  act(() => void window.dispatchEvent(new MessageEvent('message', { data, source })));
/** The newest frame's script reports that it has parsed its document. */
const parsed = () => post({ previewDocument: shownNumber() });
/** The frame's load event, which waits for every picture of its document. */
const loadEvent = () => act(() => void frame().dispatchEvent(new Event('load')));
/** The page draws its next frame, and its thread is free after it. */
const drawFrame = () =>
  act(() => {
    for (const run of animationFrames.splice(0)) run(performance.now());
    vi.advanceTimersByTime(0);
  });
/** The frame parsed its document and the page drew it at once. */
const frameDrawn = () => {
  parsed();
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
    // The frame took 1500 ms to parse and draw its first document.
    wait(1500);
    frameDrawn();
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
    frameDrawn();
    key();
    wait(400);
    offer(article('b'));
    expect(shown()).toContain('bbbb');
  });

  // A long document's layout and paint follow its parse and hold the page thread further.
  it('counts the load until the page drew the frame after the parse', () => {
    mount(<Host initial={article('a')} />);
    wait(200);
    parsed();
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
    parsed();
    wait(DRAWN_WAIT_MS);
    key();
    wait(DRAWN_WAIT_MS + 100);
    offer(article('b'));
    expect(shown()).toContain('aaaa');
    wait(100);
    expect(shown()).toContain('bbbb');
  });

  // The article's pictures load after the parse, each from its own host: what they do is never
  // counted. The frame's load event comes once the last of them has loaded or failed.
  it.each([
    ['come at once', 0],
    ['fail after 5 s', 5000],
    ['come after 10 s', 10_000],
    ['never come', null],
  ])('follows the writer when the pictures %s', (_, loadAfter) => {
    mount(<Host initial={article('a')} />);
    wait(300);
    frameDrawn();
    if (loadAfter !== null) {
      wait(loadAfter);
      loadEvent();
      drawFrame();
    }
    key();
    wait(200);
    offer(article('b'));
    expect(shown()).toContain('aaaa');
    wait(100);
    expect(shown()).toContain('bbbb');
    // The next document's cost is measured as well, pictures or not.
    wait(50);
    frameDrawn();
    key();
    wait(20);
    offer(article('c'));
    expect(shown()).toContain('bbbb');
    wait(30);
    expect(shown()).toContain('cccc');
  });

  // Text changes without a key (a paste from the menu, a drop, an input method's text) count as
  // the writer's input as keys do.
  it.each([
    ['a key', () => key()],
    [
      'a change of the text without a key',
      () =>
        act(() => {
          frame().ownerDocument.dispatchEvent(new Event('input', { bubbles: true }));
        }),
    ],
  ])('keeps a long document out while the writer goes on with %s', (_, writes) => {
    mount(<Host initial={article('a')} />);
    wait(1500);
    frameDrawn();
    writes();
    wait(420);
    offer(article('b'));
    for (let i = 0; i < 3; i += 1) {
      writes();
      wait(420);
      expect(shown()).toContain('aaaa');
    }
    wait(1080);
    expect(shown()).toContain('bbbb');
  });

  it('takes the reading position and the parse reports from its own frame only', () => {
    mount(<Host initial={article('a')} />);
    wait(300);
    // Another window posts what the frame would: neither counts.
    post({ previewScrollTop: 900 }, window);
    post({ previewDocument: shownNumber() }, window);
    drawFrame();
    key();
    offer(article('b'));
    // Nothing was measured: the document goes over at once, at the old position.
    expect(shown()).toContain('bbbb');
    expect(shownTop()).toBe(0);
    post({ previewScrollTop: 640 });
    wait(10);
    frameDrawn();
    offer(article('c'));
    expect(shownTop()).toBe(640);
  });

  it('lays a new document out in a hidden frame of its own and shows it once it is parsed', () => {
    mount(<Host initial={article('a')} />);
    expect(seen()).toEqual([shown()]);
    wait(100);
    frameDrawn();
    key();
    wait(200);
    offer(article('b'));
    // The first document stays in sight while the next one is parsed.
    expect(frames()).toHaveLength(2);
    expect(seen()).toHaveLength(1);
    expect(seen()[0]).toContain('aaaa');
    expect(shown()).toContain('bbbb');
    const next = frame();
    expect(next.style.visibility).toBe('hidden');
    expect(next.style.position).toBe('absolute');
    parsed();
    expect(frames()).toEqual([next]);
    expect(visible(next)).toBe(true);
  });

  // Without the report (the frame's script did not run) the new frame is shown once it waited
  // for that too long; the frame's load event waits for every picture, and is not waited for.
  it('shows a new frame whose document reports nothing after a while', () => {
    mount(<Host initial={article('a')} />);
    wait(100);
    frameDrawn();
    key();
    wait(200);
    offer(article('b'));
    loadEvent();
    wait(REVEAL_WAIT_MS - 1);
    expect(seen()[0]).toContain('aaaa');
    wait(1);
    expect(frames()).toHaveLength(1);
    expect(seen()[0]).toContain('bbbb');
  });

  it('replaces a hidden frame not yet parsed by a newer document', () => {
    mount(<Host initial={article('a')} />);
    wait(100);
    frameDrawn();
    offer(article('b'));
    offer(article('c'));
    expect(frames().map((f) => f.getAttribute('srcdoc')?.slice(60, 64))).toEqual(['aaaa', 'cccc']);
  });

  it('hands nothing to the frame once the column is gone', () => {
    mount(<Host initial={article('a')} />);
    wait(1500);
    frameDrawn();
    key();
    offer(article('b'));
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
