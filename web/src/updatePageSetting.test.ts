// @vitest-environment node
// The build configuration takes the update check's product page from QUORVEL_UPDATE_PAGE_URL
// and refuses anything but an https address with a host.
import { afterEach, describe, expect, it, vi } from 'vitest';

async function loadConfig(url: string) {
  vi.stubEnv('QUORVEL_UPDATE_PAGE_URL', url);
  vi.resetModules();
  return (await import('../vite.config')).default;
}

afterEach(() => {
  vi.unstubAllEnvs();
  vi.resetModules();
});

describe('the product page build setting', () => {
  it.each([
    'http://quorvel.app/releases/latest',
    'https://',
    'https:///releases/latest',
    'https://?x=1',
    'HTTPS://quorvel.app/releases/latest',
    ' https://quorvel.app/releases/latest',
    'ftp://quorvel.app/releases/latest',
    'quorvel.app/releases/latest',
    '',
  ])('refuses %j', async (url) => {
    await expect(loadConfig(url)).rejects.toThrow(
      `QUORVEL_UPDATE_PAGE_URL must be an https address, got "${url}"`,
    );
  });

  it.each(['https://quorvel.app/releases/latest', 'https://127.0.0.1:8443/releases'])(
    'builds %s in',
    async (url) => {
      const config = await loadConfig(url);
      expect(config.define?.__QUORVEL_UPDATE_PAGE_URL__).toBe(JSON.stringify(url));
    },
  );
});
