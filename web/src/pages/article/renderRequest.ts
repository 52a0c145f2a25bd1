import type { ThemeMeta } from '../../services/themeTypes';

export type AnnotationMode = 'rule' | 'ai';

/** The page state that a render request is made of. */
export interface RenderInputs {
  markdown: string;
  themeId: string;
  annotationMode: AnnotationMode;
  author: string;
  bio: string;
  fullwidthPunct: boolean;
  autoNumber: boolean;
  toc: boolean;
  aiKeywords: string[];
  themeEdited: boolean;
  themeRecord: ThemeMeta | null;
}

export interface GzhRenderArgs {
  markdown: string;
  theme_id: string;
  keyword_mode: 'ai' | 'heuristic';
  author: string;
  bio: string;
  fullwidth_punct: boolean;
  auto_number: boolean;
  toc: boolean;
  ai_keywords: string[];
  theme_override?: ThemeMeta;
}

/** The `args` of `gzh_render`; `markdown` must already have its local images inlined. */
export function buildRenderArgs(inputs: RenderInputs): GzhRenderArgs {
  const args: GzhRenderArgs = {
    markdown: inputs.markdown,
    theme_id: inputs.themeId,
    keyword_mode: inputs.annotationMode === 'ai' ? 'ai' : 'heuristic',
    author: inputs.author,
    bio: inputs.bio,
    fullwidth_punct: inputs.fullwidthPunct,
    auto_number: inputs.autoNumber,
    toc: inputs.toc,
    ai_keywords: [...inputs.aiKeywords],
  };
  if (inputs.themeEdited && inputs.themeRecord) args.theme_override = { ...inputs.themeRecord };
  return args;
}

/** "leaf 12 · 错误 0 · 警告 2" */
export function statusLine(
  result: { leaf_count: number; errors: string[]; warnings: string[] },
  texts: { errors: string; warnings: string },
): string {
  return `leaf ${result.leaf_count} · ${texts.errors} ${result.errors.length} · ${texts.warnings} ${result.warnings.length}`;
}
