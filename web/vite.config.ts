import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

const webRoot = fileURLToPath(new URL('.', import.meta.url));

// Build setting: the product page of the update check. Override with QUORVEL_UPDATE_PAGE_URL.
const updatePageUrl = process.env.QUORVEL_UPDATE_PAGE_URL ?? 'https://quorvel.app/releases/latest';
if (!/^https:\/\/[^/?#]+/.test(updatePageUrl)) {
  throw new Error(`QUORVEL_UPDATE_PAGE_URL must be an https address, got "${updatePageUrl}"`);
}

// Build settings: the public addresses of the services the model client reaches without a
// user-typed base URL. Each may be overridden at build time (tests point them at loopback).
const SERVICE_ADDRESS_SETTINGS = {
  anthropicApiBase: ['QUORVEL_ANTHROPIC_API_BASE', 'https://api.anthropic.com'],
  githubApiBase: ['QUORVEL_GITHUB_API_BASE', 'https://api.github.com'],
  copilotApiBase: ['QUORVEL_COPILOT_API_BASE', 'https://api.githubcopilot.com'],
  githubModelsBase: ['QUORVEL_GITHUB_MODELS_BASE', 'https://models.github.ai/inference'],
  siliconflowApiBase: ['QUORVEL_SILICONFLOW_API_BASE', 'https://api.siliconflow.cn'],
  productSiteUrl: ['QUORVEL_PRODUCT_SITE_URL', 'https://quorvel.app'],
  wereadKeyPageUrl: ['QUORVEL_WEREAD_KEY_PAGE_URL', 'https://weread.qq.com/'],
} as const;

function serviceAddresses(): Record<string, string> {
  const addresses: Record<string, string> = {};
  for (const [name, [variable, fallback]] of Object.entries(SERVICE_ADDRESS_SETTINGS)) {
    const value = (process.env[variable] ?? fallback).replace(/\/+$/, '');
    // https anywhere; plain http only to a loopback host (test builds).
    if (!/^(https:\/\/[^/?#]+|http:\/\/(127\.0\.0\.1|localhost|\[::1\])(:\d+)?)(\/[^?#]*)?$/.test(value)) {
      throw new Error(`${variable} must be an https address (or http to loopback), got "${value}"`);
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
    environment: 'jsdom',
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx'],
  },
});
