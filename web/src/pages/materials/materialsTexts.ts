// The materials page's own texts, Chinese and English; "zh" picks Chinese, any other value English.
import type { Lang } from '../../i18n/langStore';

const zh = {
  heading: '素材',
  intro: '从外部来源整理内容，并输出到图文或卡片。',
  tabWeRead: '微信读书',
  comingSoon: '即将支持',
  importerLabel: '从微信读书导入',
  notConnected: '尚未连接微信读书',
  notConnectedHint: '请先前往“设置 → 微信读书”配置 API Key。',
  search: '搜索有笔记的书',
  refresh: '刷新',
  unknownAuthor: '未知作者',
  counts: (highlights: number, thoughts: number, total: number) =>
    `${highlights} 条划线 · ${thoughts} 条想法 · ${total} 条笔记`,
  noBooks: '没有找到可导入的笔记',
  back: '← 返回书单',
  picked: (picked: number, total: number) => `已选择 ${picked} / ${total} 条`,
  selectAll: '全选',
  collapseAll: '全部折叠',
  expandAll: '全部展开',
  clear: '清空',
  collapseChapter: '折叠章节',
  expandChapter: '展开章节',
  selectChapter: '全选本章',
  highlight: '划线',
  thought: '想法',
  noNotes: '这本书暂无可导入的划线或想法',
  loading: '正在读取微信读书…',
  // A hand-over whose article draft storage refused: the article page's own words for it.
  draftFailed: '保存草稿失败',
  toArticle: '输出到图文',
  toCards: '输出到AI生成卡片',
  replaceTitle: '替换图文中未保存的文字？',
  replaceText: '图文编辑器里有尚未保存为草稿的文字，输出后它将被这些笔记替换。',
  cancel: '取消',
  replace: '替换',
};

export type MaterialsTexts = typeof zh;

const en: MaterialsTexts = {
  heading: 'Materials',
  intro: 'Collect external content and send it to Articles or Cards.',
  tabWeRead: 'WeRead',
  comingSoon: 'Coming soon',
  importerLabel: 'Import from WeRead',
  notConnected: 'WeRead is not connected',
  notConnectedHint: 'Configure your API Key in Settings → WeRead first.',
  search: 'Search notebooks',
  refresh: 'Refresh',
  unknownAuthor: 'Unknown author',
  counts: (highlights, thoughts, total) =>
    `${highlights} highlights · ${thoughts} thoughts · ${total} notes`,
  noBooks: 'No notebooks found',
  back: '← Back to books',
  picked: (picked, total) => `${picked} / ${total} selected`,
  selectAll: 'Select all',
  collapseAll: 'Collapse all',
  expandAll: 'Expand all',
  clear: 'Clear',
  collapseChapter: 'Collapse chapter',
  expandChapter: 'Expand chapter',
  selectChapter: 'Select chapter',
  highlight: 'Highlight',
  thought: 'Thought',
  noNotes: 'No importable highlights or thoughts',
  loading: 'Loading WeRead...',
  draftFailed: 'Failed to save draft',
  toArticle: 'Send to Article',
  toCards: 'Send to AI-Generated Cards',
  replaceTitle: 'Replace the unsaved article text?',
  replaceText:
    'The article editor holds text that is not saved as the draft. Sending these notes replaces it.',
  cancel: 'Cancel',
  replace: 'Replace',
};

export function materialsTexts(lang: Lang): MaterialsTexts {
  return lang === 'zh' ? zh : en;
}
