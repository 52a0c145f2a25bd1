import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

const webRoot = fileURLToPath(new URL('.', import.meta.url));

// Build setting: the product page of the update check. Override with QUORVEL_UPDATE_PAGE_URL.
const updatePageUrl = process.env.QUORVEL_UPDATE_PAGE_URL ?? 'https://quorvel.app/releases/latest';
if (!/^https:\/\/[^/?#]+/.test(updatePageUrl)) {
  throw new Error(`QUORVEL_UPDATE_PAGE_URL must be an https address, got "${updatePageUrl}"`);
}

// Build settings: the public addresses of the services the page reaches without a user-typed
// base URL, from config/service-addresses.json (the desktop shell reads the same file for its
// CORS allowlist). Each may be overridden at build time: QUORVEL_SERVICE_ADDRESSES names another
// file, and QUORVEL_<NAME> one address (tests point them at loopback).
const SERVICE_ADDRESS_VARIABLES: Record<string, string> = {
  anthropicApiBase: 'QUORVEL_ANTHROPIC_API_BASE',
  githubApiBase: 'QUORVEL_GITHUB_API_BASE',
  copilotApiBase: 'QUORVEL_COPILOT_API_BASE',
  githubModelsBase: 'QUORVEL_GITHUB_MODELS_BASE',
  siliconflowApiBase: 'QUORVEL_SILICONFLOW_API_BASE',
  productSiteUrl: 'QUORVEL_PRODUCT_SITE_URL',
  wereadKeyPageUrl: 'QUORVEL_WEREAD_KEY_PAGE_URL',
  paymentServiceBase: 'QUORVEL_PAYMENT_SERVICE_BASE',
};

// Build setting: the payment providers the tip dialog offers, ids separated by commas.
const paymentProviders = process.env.QUORVEL_PAYMENT_PROVIDERS ?? 'alipay';

function serviceAddresses(): Record<string, string> {
  const file =
    process.env.QUORVEL_SERVICE_ADDRESSES ??
    fileURLToPath(new URL('../config/service-addresses.json', import.meta.url));
  const defaults = JSON.parse(readFileSync(file, 'utf8')) as Record<string, unknown>;
  const addresses: Record<string, string> = {};
  for (const [name, variable] of Object.entries(SERVICE_ADDRESS_VARIABLES)) {
    const value = String(process.env[variable] ?? defaults[name] ?? '').replace(/\/+$/, '');
    // https anywhere; plain http only to a loopback host (test builds).
    if (
      !/^(https:\/\/[^/?#]+|http:\/\/(127\.0\.0\.1|localhost|\[::1\])(:\d+)?)(\/[^?#]*)?$/.test(
        value,
      )
    ) {
      throw new Error(
        `service address ${name} (${variable}) must be https, or http to loopback: "${value}"`,
      );
    }
    addresses[name] = value;
  }
  return addresses;
}

export default defineConfig({
  root: webRoot,
  base: '/',
  define: {
    __QUORVEL_UPDATE_PAGE_URL__: JSON.stringify(updatePageUrl),
    __QUORVEL_SERVICE_ADDRESSES__: JSON.stringify(serviceAddresses()),
    __QUORVEL_PAYMENT_PROVIDERS__: JSON.stringify(paymentProviders),
  },
  esbuild: {
    jsx: 'automatic',
    jsxImportSource: 'react',
  },
  build: {
    outDir: fileURLToPath(new URL('../dist', import.meta.url)),
    emptyOutDir: true,
    rollupOptions: {
      output: {
        // The shell's asset table names every script and the style sheet "index-" + hash:
        // the application script, and the file-dialog and file-system scripts that it
        // imports on first use.
        entryFileNames: 'assets/index-[hash:8].js',
        chunkFileNames: 'assets/index-[hash:8].js',
        assetFileNames: 'assets/index-[hash:8][extname]',
      },
    },
  },
  server: {
    host: 'localhost',
    port: 1420,
    strictPort: true,
  },
  test: {
    // A file that needs a document says so (`// @vitest-environment jsdom`): setting one up
    // costs more than most files' tests.
    environment: 'node',
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx'],
    // Each test waits for what it checks; a bound of a few seconds fails only on a busy machine.
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
