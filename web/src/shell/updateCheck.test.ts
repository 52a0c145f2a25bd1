// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { updatePageUrl } from '../buildSettings';
import { installFakeBridge, type FakeBridge } from '../testing/fakeBridge';
import { checkForUpdate, compareVersions, parseLatestVersion } from './updateCheck';

let bridge: FakeBridge | undefined;
afterEach(() => {
  bridge?.uninstall();
  bridge = undefined;
});

describe('compareVersions', () => {
  it.each([
    ['0.1.1', '0.1.1', 0],
    ['0.1.01', '0.1.1', 0],
    ['0.1.10', '0.1.9', 1],
    ['0.1.9', '0.1.10', -1],
    ['0.2', '0.1.9', 1],
    ['1', '1.0.0', 0],
    ['1.0.0.1', '1.0.0', 1],
    ['0.0.9', '0.1.1', -1],
    ['10.0.0', '9.99.99', 1],
    ['0.1.123456789012345678901', '0.1.123456789012345678900', 1],
  ])('%s vs %s is %d', (a, b, sign) => {
    expect(Math.sign(compareVersions(a, b))).toBe(sign);
    expect(Math.sign(compareVersions(b, a))).toBe(-sign || 0);
  });
});

describe('parseLatestVersion', () => {
  it.each([
    ['<a href="/o/r/releases/tag/v0.1.10">v0.1.10</a>', '0.1.10'],
    ['releases/tag/v0.2.0 ... releases/tag/v9.9.9', '0.2.0'],
    ['releases/tag/v1.2.3-beta', '1.2.3'],
    ['releases\\/tag\\/v1.2.3', null],
    ['releases/tag/1.2.3', null],
    ['releases/tag/v1.2', null],
    ['', null],
  ])('%j gives %s', (text, version) => {
    if (version === null)
      expect(() => parseLatestVersion(text)).toThrow('无法从产品页解析版本信息');
    else expect(parseLatestVersion(text)).toBe(version);
  });
});

describe('checkForUpdate', () => {
  it.each([
    ['a newer version', 'x releases/tag/v0.1.10 y', '0.1.10'],
    ['the same version', 'releases/tag/v0.1.1', null],
    ['an older version', 'releases/tag/v0.0.9', null],
    ['an older first marker before a newer one', 'releases/tag/v0.1.0 releases/tag/v0.9.0', null],
    ['an error page carrying a marker', '<h1>404</h1> releases/tag/v0.3.0', '0.3.0'],
  ])('%s', async (_name, page, expected) => {
    bridge = installFakeBridge({ fetch_text: () => page });
    await expect(checkForUpdate(1700000000123)).resolves.toBe(expected);
    expect(bridge.calls).toEqual([
      { cmd: 'fetch_text', args: { url: `${updatePageUrl}?_=1700000000123` } },
    ]);
  });

  it.each([
    ['a page without marker', () => 'Moved Permanently', '无法从产品页解析版本信息'],
    [
      'a rejected fetch',
      () => {
        throw '请求地址格式无效';
      },
      '请求地址格式无效',
    ],
  ])('fails on %s', async (_name, handler, message) => {
    bridge = installFakeBridge({ fetch_text: handler });
    const error = await checkForUpdate().catch((e: unknown) => e);
    expect(String(error instanceof Error ? error.message : error)).toBe(message);
  });

  it('fails in browser mode', async () => {
    await expect(checkForUpdate()).rejects.toBeInstanceOf(TypeError);
  });
});
