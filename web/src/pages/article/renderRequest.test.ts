import { describe, expect, it } from 'vitest';
import { buildRenderArgs, statusLine, type RenderInputs } from './renderRequest';
import type { ThemeMeta } from '../../services/themeTypes';

const record = { id: 'ruvo-green', name: '翡翠', primary: '#ff0000' } as ThemeMeta;

const inputs: RenderInputs = {
  markdown: '# t',
  themeId: 'ruvo-green',
  annotationMode: 'rule',
  author: '',
  bio: 'b',
  fullwidthPunct: true,
  autoNumber: false,
  toc: true,
  aiKeywords: ['关键'],
  themeEdited: false,
  themeRecord: record,
};

describe('buildRenderArgs', () => {
  it('writes the ten keys in order, without an override while unedited', () => {
    const args = buildRenderArgs(inputs);
    expect(Object.keys(args)).toEqual([
      'markdown',
      'theme_id',
      'keyword_mode',
      'author',
      'bio',
      'fullwidth_punct',
      'auto_number',
      'toc',
      'ai_keywords',
    ]);
    // Rule mode is "heuristic" and still carries the AI keywords.
    expect(args).toMatchObject({
      keyword_mode: 'heuristic',
      ai_keywords: ['关键'],
      auto_number: false,
    });
    expect('theme_override' in args).toBe(false);
  });

  it.each([
    [{ annotationMode: 'ai' as const, aiKeywords: [] }, 'ai', undefined],
    [{ themeEdited: true }, 'heuristic', record],
    [{ themeEdited: true, themeRecord: null }, 'heuristic', undefined],
  ])('%j', (patch, mode, override) => {
    const args = buildRenderArgs({ ...inputs, ...patch });
    expect(args.keyword_mode).toBe(mode);
    expect(args.theme_override).toEqual(override);
  });
});

describe('statusLine', () => {
  it('counts leaves, errors and warnings', () => {
    const result = { leaf_count: 12, errors: [], warnings: ['a', 'b'] };
    expect(statusLine(result, { errors: '错误', warnings: '警告' })).toBe(
      'leaf 12 · 错误 0 · 警告 2',
    );
  });
});
