// Which folder may import which: a page imports no other page and not the shell, the folders
// below the pages import neither the pages, the dialogs nor the shell, and the shell takes the
// card pages only through their index.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { dirname, join, posix, relative, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const SRC = dirname(fileURLToPath(import.meta.url));
const BELOW_PAGES = new Set(['bridge', 'components', 'i18n', 'services', 'store']);
const ABOVE = new Set(['pages', 'dialogs', 'shell']);

/** The relative paths a source imports or re-exports, statically, for its types or on demand. */
function importedPaths(text: string): string[] {
  const found = /(?:\bfrom\s*|\bimport\s*\(\s*|\bimport\s+)(['"])(\.{1,2}\/[^'"]*)\1/g;
  return [...text.matchAll(found)].map((match) => match[2]);
}

/** Why `file` may not import `target` (both relative to src/, with `/`), or null. */
function crossing(file: string, target: string): string | null {
  const [top, page] = file.split('/');
  const [targetTop, targetPage] = target.split('/');
  const inPage = top === 'pages' && file.split('/').length > 2;
  if (inPage && targetTop === 'shell') return 'a page imports the shell';
  if (inPage && targetTop === 'pages' && targetPage !== page && target.split('/').length > 2)
    return 'a page imports another page';
  if (BELOW_PAGES.has(top) && ABOVE.has(targetTop)) return `${top}/ imports ${targetTop}/`;
  if (top === 'shell' && target.startsWith('pages/cards/') && target !== 'pages/cards/index')
    return 'the shell reaches past the card pages’ index';
  return null;
}

function sources(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.(ts|tsx)$/.test(entry.name) ? [path] : [];
  });
}

describe('import boundaries', () => {
  it('reads every form of a relative import', () => {
    const text = [
      "import { a } from './a';",
      "import type { B } from '../b/b';",
      "export { c } from './c';",
      "import './d.css';",
      "const e = () => import('../e');",
      "import { f } from 'react';",
    ].join('\n');
    expect(importedPaths(text)).toEqual(['./a', '../b/b', './c', './d.css', '../e']);
  });

  it.each([
    ['pages/article/ArticlePage.tsx', 'pages/cards/frame/cardTables', 'another page'],
    ['pages/inspiration/starField.ts', 'shell/windowActivity', 'the shell'],
    ['services/failureText.ts', 'pages/article/draft', 'services/ imports pages/'],
    ['components/RingGallery.tsx', 'dialogs/DialogFrame', 'components/ imports dialogs/'],
    ['store/pages.ts', 'shell/MainLayout', 'store/ imports shell/'],
    ['shell/MainLayout.tsx', 'pages/cards/studio/cardStore', 'index'],
    ['pages/cards/studio/CardStudio.tsx', 'pages/cards/frame/CardFrame', null],
    ['pages/cards/studio/CardStudio.tsx', 'components/PageFrame', null],
    ['shell/MainLayout.tsx', 'pages/cards/index', null],
    ['shell/MainLayout.tsx', 'pages/article/draft', null],
    ['dialogs/SettingsDialog.tsx', 'store/configStore', null],
  ])('%s importing %s: %s', (file, target, reason) => {
    const found = crossing(file, target);
    if (reason === null) expect(found).toBeNull();
    else expect(found).toContain(reason);
  });

  it('no source crosses one', () => {
    const crossings = sources(SRC).flatMap((path) => {
      const file = relative(SRC, path).split(sep).join('/');
      return importedPaths(readFileSync(path, 'utf8')).flatMap((spec) => {
        const target = posix.join(posix.dirname(file), spec);
        // A folder is imported as its index.
        const module = existsSync(join(SRC, target, 'index.ts')) ? `${target}/index` : target;
        const why = crossing(file, module);
        return why ? [`${file} imports ${spec}: ${why}`] : [];
      });
    });
    expect(crossings).toEqual([]);
  });
});
