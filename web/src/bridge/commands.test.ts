// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { installFakeBridge } from '../testing/fakeBridge';
import { invokeCommand, isDesktop, listenEvent } from './commands';
import { BRIDGE_GLOBAL } from './shellBridge';

afterEach(() => {
  delete (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL];
});

function setRawBridge(value: unknown) {
  (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL] = value;
}

describe('invokeCommand', () => {
  it.each([
    [
      'a JSON value',
      { ok: true, value: { html: '<p>x</p>', leaf_count: 1 } },
      { html: '<p>x</p>', leaf_count: 1 },
    ],
    ['null', { ok: true, value: null }, null],
    ['no value', { ok: true }, null],
    ['false', { ok: true, value: false }, false],
    ['an empty text', { ok: true, value: '' }, ''],
  ])('resolves with %s', async (_name, reply, expected) => {
    setRawBridge({ invoke: async () => reply, listen: async () => () => undefined });
    await expect(invokeCommand('x')).resolves.toEqual(expected);
  });

  it.each([
    ['a Chinese message', 'API Key 不能为空'],
    ['the framework text', 'Command nope not found'],
    ['an empty message', ''],
  ])('rejects with the plain text of %s', async (_name, message) => {
    setRawBridge({
      invoke: async () => ({ ok: false, error: message }),
      listen: async () => () => undefined,
    });
    const error = await invokeCommand('x').catch((e: unknown) => e);
    expect(error).toBe(message);
    expect(String(error)).not.toMatch(/^Error/);
  });

  it('sends the name and argument object unchanged, {} when there are none', async () => {
    const bridge = installFakeBridge({ get_theme_detail: () => null, list_themes: () => [] });
    await invokeCommand('get_theme_detail', { themeId: 'abc' });
    await invokeCommand('list_themes');
    expect(bridge.calls).toEqual([
      { cmd: 'get_theme_detail', args: { themeId: 'abc' } },
      { cmd: 'list_themes', args: {} },
    ]);
  });

  it('passes a rejected bridge call through unchanged', async () => {
    setRawBridge({
      invoke: () => Promise.reject('bridge gone'),
      listen: async () => () => undefined,
    });
    await expect(invokeCommand('x')).rejects.toBe('bridge gone');
  });

  it('keeps overlapping calls apart', async () => {
    let release: () => void = () => undefined;
    const gate = new Promise<void>((r) => (release = r));
    installFakeBridge({
      slow: async () => {
        await gate;
        return 'slow';
      },
      fast: () => 'fast',
    });
    const slow = invokeCommand('slow');
    await expect(invokeCommand('fast')).resolves.toBe('fast');
    release();
    await expect(slow).resolves.toBe('slow');
  });

  it('rejects every call in browser mode with the platform error', async () => {
    const error = await invokeCommand('list_themes').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(TypeError);
  });
});

describe('listenEvent', () => {
  it('resolves once registered and delivers payloads until unlistened', async () => {
    const bridge = installFakeBridge();
    const got: unknown[] = [];
    bridge.emit('llm-chunk-1', 'early');
    const unlisten = await listenEvent('llm-chunk-1', (p) => got.push(p));
    bridge.emit('llm-chunk-1', 'a');
    bridge.emit('llm-chunk-2', 'other');
    bridge.emit('llm-chunk-1', 'b');
    unlisten();
    bridge.emit('llm-chunk-1', 'late');
    expect(got).toEqual(['a', 'b']);
  });

  it('rejects in browser mode', async () => {
    await expect(listenEvent('llm-done-1', () => undefined)).rejects.toBeInstanceOf(TypeError);
  });
});

describe('isDesktop', () => {
  it.each([
    ['a bridge object', {}],
    ['undefined', undefined],
    ['null', null],
    ['false', false],
  ])('is true while the property holds %s', (_name, value) => {
    setRawBridge(value);
    expect(isDesktop()).toBe(true);
  });

  it('is tested on every call', () => {
    expect(isDesktop()).toBe(false);
    setRawBridge({});
    expect(isDesktop()).toBe(true);
    delete (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL];
    expect(isDesktop()).toBe(false);
  });
});
