// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge, type FakeHandler } from '../testing/fakeBridge';
import { readAsText } from './browserFiles';
import { openTextFile, saveTextFile, utcDateStamp, type FileFilter } from './textFiles';

const MARKDOWN: FileFilter[] = [{ name: 'Markdown/Text', extensions: ['md', 'txt'] }];
const JSON_FILTER: FileFilter[] = [{ name: 'JSON', extensions: ['json'] }];
const HTML_FILTER: FileFilter[] = [{ name: 'HTML', extensions: ['html'] }];

let bridge: FakeBridge | undefined;
afterEach(() => {
  bridge?.uninstall();
  bridge = undefined;
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

describe('desktop mode', () => {
  function desktop(handlers: Record<string, FakeHandler>) {
    bridge = installFakeBridge(handlers);
    return bridge;
  }

  it('saves through the dialog and writes the text to the chosen path', async () => {
    const b = desktop({
      'plugin:dialog|save': () => '/tmp/a.md',
      'plugin:fs|write_text_file': () => null,
    });
    await expect(saveTextFile('# 标题', 'article-2024-01-02.md', MARKDOWN)).resolves.toBe(true);
    expect(b.calls).toEqual([
      {
        cmd: 'plugin:dialog|save',
        args: { defaultPath: 'article-2024-01-02.md', filters: MARKDOWN },
      },
      { cmd: 'plugin:fs|write_text_file', args: { path: '/tmp/a.md', contents: '# 标题' } },
    ]);
  });

  it('writes nothing when the save dialog is cancelled', async () => {
    const b = desktop({
      'plugin:dialog|save': () => null,
      'plugin:fs|write_text_file': () => null,
    });
    await expect(saveTextFile('x', 'a.md', MARKDOWN)).resolves.toBe(false);
    expect(b.calls.map((c) => c.cmd)).toEqual(['plugin:dialog|save']);
  });

  it('rejects with the shell message when the write fails', async () => {
    desktop({
      'plugin:dialog|save': () => '/ro/a.md',
      'plugin:fs|write_text_file': () => {
        throw 'forbidden path: /ro/a.md';
      },
    });
    await expect(saveTextFile('x', 'a.md', MARKDOWN)).rejects.toBe('forbidden path: /ro/a.md');
  });

  it.each([
    ['a path', '/tmp/in.md', '/tmp/in.md'],
    ['a list of paths', ['/tmp/one.md', '/tmp/two.md'], '/tmp/one.md'],
  ])('opens %s and reads the first file', async (_name, picked, readPath) => {
    const b = desktop({
      'plugin:dialog|open': () => picked,
      'plugin:fs|read_text_file': (args) => `text of ${args.path}`,
    });
    await expect(openTextFile(MARKDOWN)).resolves.toBe(`text of ${readPath}`);
    expect(b.calls).toEqual([
      { cmd: 'plugin:dialog|open', args: { multiple: false, directory: false, filters: MARKDOWN } },
      { cmd: 'plugin:fs|read_text_file', args: { path: readPath } },
    ]);
  });

  it.each([
    ['null', null],
    ['an empty list', []],
  ])('gives nothing when the open dialog answers %s', async (_name, picked) => {
    const b = desktop({
      'plugin:dialog|open': () => picked,
      'plugin:fs|read_text_file': () => 'x',
    });
    await expect(openTextFile(JSON_FILTER)).resolves.toBeNull();
    expect(b.calls).toHaveLength(1);
  });

  it('rejects with the shell message when the read fails', async () => {
    desktop({
      'plugin:dialog|open': () => '/tmp/x.json',
      'plugin:fs|read_text_file': () => {
        throw 'stream did not contain valid UTF-8';
      },
    });
    await expect(openTextFile(JSON_FILTER)).rejects.toBe('stream did not contain valid UTF-8');
  });
});

describe('browser mode', () => {
  let blobs: Blob[];
  let revoked: string[];

  beforeEach(() => {
    blobs = [];
    revoked = [];
    URL.createObjectURL = vi.fn((blob: Blob) => {
      blobs.push(blob);
      return `blob:test/${blobs.length}`;
    });
    URL.revokeObjectURL = vi.fn((url: string) => {
      revoked.push(url);
    });
  });

  it.each([
    ['JSON', 'application/json', JSON_FILTER],
    ['HTML', 'text/plain', HTML_FILTER],
    ['Markdown', 'text/plain', MARKDOWN],
    ['none', 'text/plain', []],
  ])('downloads with filter %s as %s and always says yes', async (_name, type, filters) => {
    let clicked: HTMLAnchorElement | null = null;
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      clicked = this;
      expect(document.body.contains(this)).toBe(true);
    });
    await expect(
      saveTextFile('内容', 'card-layout-presets-2024-05-06.json', filters),
    ).resolves.toBe(true);
    expect(clicked!.download).toBe('card-layout-presets-2024-05-06.json');
    expect(clicked!.getAttribute('href')).toBe('blob:test/1');
    expect(blobs[0].type).toBe(type);
    await expect(readAsText(blobs[0])).resolves.toBe('内容');
    expect(revoked).toEqual(['blob:test/1']);
    expect(document.querySelector('a')).toBeNull();
  });

  function stubInputClick(act: (input: HTMLInputElement) => void) {
    const seen: HTMLInputElement[] = [];
    vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementation(function (
      this: HTMLInputElement,
    ) {
      seen.push(this);
      queueMicrotask(() => act(this));
    });
    return seen;
  }

  function pick(input: HTMLInputElement, files: File[]) {
    Object.defineProperty(input, 'files', { value: files, configurable: true });
    input.dispatchEvent(new Event('change'));
  }

  it('reads the picked file through a hidden input that accepts the filter extensions', async () => {
    const seen = stubInputClick((input) => pick(input, [new File(['你好 md'], 'a.md')]));
    await expect(openTextFile(MARKDOWN)).resolves.toBe('你好 md');
    expect(seen[0].type).toBe('file');
    expect(seen[0].accept).toBe('.md,.txt');
    expect(document.querySelector('input')).toBeNull();
  });

  it.each([
    ['a change without file', (input: HTMLInputElement) => pick(input, [])],
    ['a cancel', (input: HTMLInputElement) => input.dispatchEvent(new Event('cancel'))],
  ])('gives nothing after %s', async (_name, act) => {
    stubInputClick(act);
    await expect(openTextFile(JSON_FILTER)).resolves.toBeNull();
    expect(document.querySelector('input')).toBeNull();
  });
});

describe('utcDateStamp', () => {
  it.each([
    ['2024-01-02T23:59:59.000Z', '2024-01-02'],
    ['2024-12-31T16:30:00.000-08:00', '2025-01-01'],
  ])('%s gives %s', (iso, stamp) => {
    expect(utcDateStamp(new Date(iso))).toBe(stamp);
  });
});
