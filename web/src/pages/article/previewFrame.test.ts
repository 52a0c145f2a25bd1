import { describe, expect, it } from 'vitest';
import { frameDocument, LONG_RUNS_WRAP } from './previewFrame';

describe("the preview frame's document", () => {
  it('adds the wrap rule for long runs and the scroll keeper, in that order, before the body end', () => {
    const doc = '<html><head><title>t</title></head><body><div id="content">a</div></body></html>';
    expect(frameDocument(doc, 40, 5)).toBe(
      '<html><head><title>t</title></head><body><div id="content">a</div>' +
        LONG_RUNS_WRAP +
        '<script src="/preview-scroll.js" defer data-scroll-top="40" data-document="5"></script></body></html>',
    );
  });
});
