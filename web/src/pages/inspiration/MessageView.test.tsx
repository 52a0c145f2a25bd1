// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { $, $$, mount, unmount } from '../../testing/componentHost';
import { MarkdownText } from './MessageView';

afterEach(() => unmount());

describe('images in a message', () => {
  it.each([
    [
      'an https address',
      '![chart](https://example.test/p.png?q=secret)',
      'https://example.test/p.png?q=secret',
      'chart',
    ],
    ['a protocol-relative address', '![x](//example.test/x.png)', '//example.test/x.png', 'x'],
    [
      'an address without text',
      '![](https://example.test/a.png)',
      'https://example.test/a.png',
      'https://example.test/a.png',
    ],
    ['an http address', '![d](http://10.0.0.1/d.png)', 'http://10.0.0.1/d.png', 'd'],
  ])('shows %s as a link with its text, loading nothing', (_name, markdown, href, text) => {
    mount(<MarkdownText text={markdown} />);
    expect($$('img')).toHaveLength(0);
    const link = $('a');
    expect(link?.getAttribute('href')).toBe(href);
    expect(link?.textContent).toContain(text);
  });

  it('draws a picture of the program itself', () => {
    mount(<MarkdownText text="![logo](/icons/logo.png)" />);
    const image = $<HTMLImageElement>('img');
    expect(image?.getAttribute('src')).toBe('/icons/logo.png');
    expect(image?.alt).toBe('logo');
    expect($$('a')).toHaveLength(0);
  });
});
