import { describe, expect, it } from 'vitest';
import { reportedDocument, reportedScrollTop, withScrollKeeper } from './previewScroll';

describe('preview scroll keeper', () => {
  const keeper = (top: number, number = 0) =>
    `<script src="/preview-scroll.js" defer data-scroll-top="${top}" data-document="${number}"></script>`;

  it.each([
    [
      'before the last closing body tag',
      '<html><body><p>a</p></body></html>',
      120,
      `<html><body><p>a</p>${keeper(120)}</body></html>`,
    ],
    ['whatever the case of the tag', '<BODY>x</BODY>', 5, `<BODY>x${keeper(5)}</BODY>`],
    [
      'after the article text that quotes a body tag',
      '<body><p>&lt;/body&gt; </body>',
      1,
      `<body><p>&lt;/body&gt; ${keeper(1)}</body>`,
    ],
    ['at the end of a document without one', '<p>a</p>', 0, `<p>a</p>${keeper(0)}`],
    [
      'at the end when only an opening body tag is there',
      '<body><p>a</p>',
      3,
      `<body><p>a</p>${keeper(3)}`,
    ],
    [
      'before the last of several, not after a closing tag at the start',
      '</p><body>a</body>b</Body>',
      2,
      `</p><body>a</body>b${keeper(2)}</Body>`,
    ],
    ['rounding the position', '<body></body>', 99.6, `<body>${keeper(100)}</body>`],
    ['with 0 for a negative position', '<body></body>', -4, `<body>${keeper(0)}</body>`],
    [
      'with 0 for a position that is not a number',
      '<body></body>',
      Number.NaN,
      `<body>${keeper(0)}</body>`,
    ],
  ])('goes in %s', (_name, doc, top, want) => {
    expect(withScrollKeeper(doc, top)).toBe(want);
  });

  it.each([
    ['its number', 7, 7],
    ['0 for a negative number', -3, 0],
    ['0 for a number that is not a whole one', 1.5, 0],
  ])('carries the document number: %s', (_name, number, want) => {
    expect(withScrollKeeper('<body></body>', 10, '', number)).toBe(
      `<body>${keeper(10, want)}</body>`,
    );
  });

  it.each([
    [{ previewScrollTop: 340 }, 340],
    [{ previewScrollTop: 0 }, 0],
    [{ previewScrollTop: -1 }, null],
    [{ previewScrollTop: '340' }, null],
    [{ previewScrollTop: Infinity }, null],
    [{ other: 1 }, null],
    ['previewScrollTop', null],
    [null, null],
  ])('reads %j as %j', (data, want) => {
    expect(reportedScrollTop(data)).toBe(want);
  });

  it.each([
    [{ previewDocument: 3 }, 3],
    [{ previewDocument: 0 }, 0],
    [{ previewDocument: -1 }, null],
    [{ previewDocument: 2.5 }, null],
    [{ previewDocument: '3' }, null],
    [{ previewScrollTop: 3 }, null],
    [null, null],
  ])('reads the parse report %j as %j', (data, want) => {
    expect(reportedDocument(data)).toBe(want);
  });
});
