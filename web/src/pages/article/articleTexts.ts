import type { Lang } from '../../i18n/langStore';
import { enAssistTexts, zhAssistTexts, type AssistTexts } from './assists/assistTexts';

/** The article page's own dictionary; both languages carry the same keys. */
export interface ArticleTexts extends AssistTexts {
  tabs: [string, string, string, string, string];
  // Toolbar
  save: string;
  /** Beside Save while the text differs from the stored draft. */
  unsaved: string;
  import: string;
  export: string;
  insertImage: string;
  insertingImage: string;
  format: string;
  body: string;
  h1: string;
  h2: string;
  h3: string;
  // Tab panels
  theme: string;
  keywordAnnotation: string;
  ruleAnnotation: string;
  aiAnnotation: string;
  author: string;
  authorName: string;
  bio: string;
  options: string;
  fullwidth: string;
  numbering: string;
  toc: string;
  // Preview header and strip
  copy: string;
  downloadHtml: string;
  reset: string;
  rendering: string;
  errors: string;
  warnings: string;
  collapse: string;
  expand: string;
  preview: string;
  resize: string;
  // Reset confirmation
  resetTitle: string;
  resetText: string;
  cancel: string;
  confirmReset: string;
  // Messages
  saved: string;
  saveFailed: string;
  importFailed: string;
  exported: string;
  exportFailed: string;
  imageFailed: string;
  copying: string;
  copied: string;
  copyFailed: string;
  chooseLocation: string;
  htmlExported: string;
  exportCanceled: string;
  previewTitle: string;
  ok: string;
  // Theme editor and annotation style
  colors: string;
  primary: string;
  lightBg: string;
  lightTag: string;
  darkText: string;
  titleColor: string;
  bodyColor: string;
  ruleColor: string;
  titleLayout: string;
  bodyLayout: string;
  annotationStyle: string;
  underline: string;
  bold: string;
  accent: string;
}

export const zhArticleTexts: ArticleTexts = {
  ...zhAssistTexts,
  tabs: ['文本内容', '配色主题', '标题标签', '作者', '其它'],
  save: '保存',
  unsaved: '未保存的修改',
  import: '导入',
  export: '导出',
  insertImage: '插入图片',
  insertingImage: '读取图片…',
  format: '格式',
  body: '正文',
  h1: '一级标题',
  h2: '二级标题',
  h3: '三级标题',
  theme: '主题',
  keywordAnnotation: '关键词标注',
  ruleAnnotation: '基于规则的标注',
  aiAnnotation: 'AI 自动标注',
  author: '作者署名（留空则保留占位）',
  authorName: '作者名',
  bio: '一句话简介',
  options: '选项',
  fullwidth: '正文半角标点转全角',
  numbering: '章节自动编号 01/02…',
  toc: '生成目录卡片',
  copy: '复制到公众号',
  downloadHtml: '下载 HTML',
  reset: '重置',
  rendering: '渲染中…',
  errors: '错误',
  warnings: '警告',
  collapse: '折叠预览',
  expand: '展开预览',
  preview: '预览',
  resize: '拖拽调整 Markdown 区域宽度',
  resetTitle: '确认重置文章？',
  resetText: '当前内容和已保存的草稿将被示例内容替换，此操作无法撤销。',
  cancel: '取消',
  confirmReset: '确认重置',
  saved: 'Markdown 草稿已保存',
  saveFailed: '保存草稿失败',
  importFailed: '导入失败',
  exported: 'Markdown 已导出',
  exportFailed: '导出失败',
  imageFailed: '插入图片失败',
  copying: '复制中…',
  copied: '已复制，可粘贴到公众号',
  copyFailed: '复制失败',
  chooseLocation: '等待选择保存位置…',
  htmlExported: 'HTML 已导出',
  exportCanceled: '已取消导出',
  previewTitle: '公众号文章预览',
  ok: '确定',
  colors: '颜色配置',
  primary: '主色',
  lightBg: '浅底',
  lightTag: '浅标签',
  darkText: '深字',
  titleColor: '标题色',
  bodyColor: '正文字',
  ruleColor: '边线色',
  titleLayout: '标题排版',
  bodyLayout: '正文排版',
  annotationStyle: '标注样式',
  underline: '下划线',
  bold: '加粗',
  accent: '强调色',
};

export const enArticleTexts: ArticleTexts = {
  ...enAssistTexts,
  tabs: ['Content', 'Color theme', 'Titles & tags', 'Author', 'Other'],
  save: 'Save',
  unsaved: 'Unsaved changes',
  import: 'Import',
  export: 'Export',
  insertImage: 'Insert image',
  insertingImage: 'Reading image...',
  format: 'Format',
  body: 'Body',
  h1: 'Heading 1',
  h2: 'Heading 2',
  h3: 'Heading 3',
  theme: 'Theme',
  keywordAnnotation: 'Keyword annotation',
  ruleAnnotation: 'Rule-based annotation',
  aiAnnotation: 'AI annotation',
  author: 'Author credit (leave blank for placeholder)',
  authorName: 'Author name',
  bio: 'Short bio',
  options: 'Options',
  fullwidth: 'Convert punctuation to full-width',
  numbering: 'Auto-number sections 01/02...',
  toc: 'Generate table of contents card',
  copy: 'Copy for WeChat',
  downloadHtml: 'Download HTML',
  reset: 'Reset',
  rendering: 'Rendering...',
  errors: 'errors',
  warnings: 'warnings',
  collapse: 'Collapse preview',
  expand: 'Expand preview',
  preview: 'Preview',
  resize: 'Drag to resize Markdown area',
  resetTitle: 'Reset article?',
  resetText:
    'The current content and saved draft will be replaced with the sample. This cannot be undone.',
  cancel: 'Cancel',
  confirmReset: 'Reset',
  saved: 'Markdown draft saved',
  saveFailed: 'Failed to save draft',
  importFailed: 'Import failed',
  exported: 'Markdown exported',
  exportFailed: 'Export failed',
  imageFailed: 'Failed to insert image',
  copying: 'Copying...',
  copied: 'Copied. Paste it into WeChat Official Accounts',
  copyFailed: 'Copy failed',
  chooseLocation: 'Choose a save location...',
  htmlExported: 'HTML exported',
  exportCanceled: 'Export canceled',
  previewTitle: 'Official Account article preview',
  ok: 'OK',
  colors: 'Colors',
  primary: 'Primary',
  lightBg: 'Light background',
  lightTag: 'Light tag',
  darkText: 'Dark text',
  titleColor: 'Title color',
  bodyColor: 'Body text',
  ruleColor: 'Rule color',
  titleLayout: 'Heading typography',
  bodyLayout: 'Body typography',
  annotationStyle: 'Annotation style',
  underline: 'Underline',
  bold: 'Bold',
  accent: 'Accent color',
};

/** Chinese for "zh", English for any other language. */
export function articleTextsFor(lang: Lang): ArticleTexts {
  return lang === 'zh' ? zhArticleTexts : enArticleTexts;
}
