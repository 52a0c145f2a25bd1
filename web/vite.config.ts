import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

const webRoot = fileURLToPath(new URL('.', import.meta.url));

// Build setting: the product page of the update check. Override with QUORVEL_UPDATE_PAGE_URL.
const updatePageUrl = process.env.QUORVEL_UPDATE_PAGE_URL ?? 'https://quorvel.app/releases/latest';
if (!/^https:\/\/[^/?#]+/.test(updatePageUrl)) {
  throw new Error(`QUORVEL_UPDATE_PAGE_URL must be an https address, got "${updatePageUrl}"`);
}

export default defineConfig({
  root: webRoot,
  base: '/',
  define: {
    __QUORVEL_UPDATE_PAGE_URL__: JSON.stringify(updatePageUrl),
  },
  esbuild: {
    jsx: 'automatic',
    jsxImportSource: 'react',
  },
  build: {
    outDir: fileURLToPath(new URL('../dist', import.meta.url)),
    emptyOutDir: true,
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
