// The pages: their keys, the page rail's entries, where the materials page sends its output, and the
// storage key of the article draft.
export type PageKey = 'inspiration' | 'materials' | 'gzh' | 'card';

export interface RailEntry {
  key: PageKey;
  glyph: string;
  label: 'navInspiration' | 'navMaterials' | 'navGzh' | 'navCard';
}

export const RAIL_ENTRIES: readonly RailEntry[] = [
  { key: 'inspiration', glyph: '💡', label: 'navInspiration' },
  { key: 'materials', glyph: '🗃️', label: 'navMaterials' },
  { key: 'gzh', glyph: '📝', label: 'navGzh' },
  { key: 'card', glyph: '🖼️', label: 'navCard' },
];

/** Where the materials page sends its output. */
export type OutputTarget = 'article' | 'card';

export const ARTICLE_DRAFT_KEY = 'quorvel-markdown-draft';
/** The article editor's text while it differs from the draft. */
export const ARTICLE_WORKING_KEY = 'quorvel-markdown-working';

/** The page that shows the materials output of a target. */
export function pageForTarget(target: string): PageKey {
  return target === 'article' ? 'gzh' : 'card';
}
