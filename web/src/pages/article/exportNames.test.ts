import { describe, expect, it } from 'vitest';
import { articleFileName } from './exportNames';

describe('articleFileName', () => {
  it.each([
    ['2024-03-05T23:59:59-05:00', 'md', 'article-2024-03-06.md'],
    ['2024-12-31T23:30:00Z', 'html', 'article-2024-12-31.html'],
    ['2025-01-01T00:30:00+02:00', 'md', 'article-2024-12-31.md'],
  ] as const)('%s %s', (when, ext, name) =>
    expect(articleFileName(ext, new Date(when))).toBe(name),
  );
});
