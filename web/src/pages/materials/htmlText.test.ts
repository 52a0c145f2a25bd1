// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { htmlToText } from './htmlText';

describe('htmlToText', () => {
  it.each([
    ['empty', '', ''],
    ['plain text trimmed', '  hello  ', 'hello'],
    ['tags dropped', '<p>一<b>二</b></p><p>三</p>', '一二三'],
    ['entities decoded', 'a &lt;b&gt; &amp; c', 'a <b> & c'],
    ['CR LF and lone CR to LF', 'a\r\nb\rc', 'a\nb\nc'],
    ['three or more LF to two', 'a\n\n\nb\n\n\n\n\nc', 'a\n\nb\n\nc'],
    ['CR runs counted after the change', 'a\r\r\rb', 'a\n\nb'],
    ['two LF kept', 'a\n\nb', 'a\n\nb'],
    [
      'script text kept as text, never run',
      '<script>window.__ran = 1</script>x',
      'window.__ran = 1x',
    ],
    ['head-only markup in a fragment', '<title>T</title>body', 'Tbody'],
  ])('%s', (_name, html, text) => {
    expect(htmlToText(html)).toBe(text);
  });

  it('loads no image and runs no handler', () => {
    (window as unknown as Record<string, unknown>).__hit = 0;
    expect(htmlToText('<img src="x" onerror="window.__hit = 1">pic')).toBe('pic');
    expect((window as unknown as Record<string, unknown>).__hit).toBe(0);
  });
});
