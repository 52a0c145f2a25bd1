import { fileURLToPath } from 'node:url';
import { defineConfig, mergeConfig } from 'vitest/config';
import app from './vite.config';

// Test-only pages, built beside the UI for the browser suite and never embedded in the program.
export default mergeConfig(
  app,
  defineConfig({
    build: {
      outDir: fileURLToPath(new URL('./test-pages-dist', import.meta.url)),
      emptyOutDir: true,
      rollupOptions: {
        input: {
          cardkit: fileURLToPath(new URL('./tests/pages/cardkit.html', import.meta.url)),
          starfield: fileURLToPath(new URL('./tests/pages/starfield.html', import.meta.url)),
        },
      },
    },
  }),
);
