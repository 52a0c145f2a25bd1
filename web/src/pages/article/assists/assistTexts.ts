// The assists' entries of the article page's two dictionaries.

export interface AssistTexts {
  aiTitle: string;
  titleHelp: string;
  generateTitles: string;
  generatingTitles: string;
  chooseModel: string;
  recommended: string;
  applyTitle: string;
  runAnnotation: string;
  annotating: string;
  runAnnotationHint: string;
  prompt: string;
  promptPlaceholder: string;
  currentModel: string;
  unconfigured: string;
  annotationResult: string;
  noMatches: string;
  keywordSeparator: string;
  tagExtraction: string;
  tagHelp: string;
  extractTags: string;
  extracting: string;
  tagPlaceholder: string;
  updateEnd: string;
  articleRequired: string;
  modelRequired: string;
  annotateFailed: string;
  invalidTitles: string;
  titleFailed: string;
  invalidTags: string;
  tagsFailed: string;
}

export const zhAssistTexts: AssistTexts = {
  aiTitle: 'AI 起标题',
  titleHelp: '根据文章真实价值生成并排序不同风格标题，点击候选即可替换主标题。',
  generateTitles: 'AI 生成标题',
  generatingTitles: '生成中…',
  chooseModel: '选择模型',
  recommended: '主推',
  applyTitle: '应用标题',
  runAnnotation: '执行 AI 标注',
  annotating: '标注中…',
  runAnnotationHint: '根据文章内容执行 AI 关键词标注',
  prompt: '提示词',
  promptPlaceholder: '补充标注要求，例如：优先标注技术名词和结论',
  currentModel: '当前模型',
  unconfigured: '未配置',
  annotationResult: '标注结果',
  noMatches: '无可匹配的原文内容',
  keywordSeparator: '、',
  tagExtraction: '标签提取',
  tagHelp: 'AI 自动识别文章类别，并以 # 标签形式添加到文章末尾。',
  extractTags: 'AI 提取标签',
  extracting: '提取中…',
  tagPlaceholder: '标签以逗号或顿号分隔，例如：人工智能、效率工具',
  updateEnd: '更新至文末',
  articleRequired: '请先输入文章内容',
  modelRequired: '没有可用的已配置模型，请先到设置中完成模型配置',
  annotateFailed: 'AI 标注失败',
  invalidTitles: '模型未返回有效标题，请重试',
  titleFailed: '标题生成失败',
  invalidTags: '模型未返回有效标签，请重试',
  tagsFailed: '标签提取失败',
};

export const enAssistTexts: AssistTexts = {
  aiTitle: 'AI titles',
  titleHelp:
    'Generate and rank distinct titles from verified article value. Click one to replace the main heading.',
  generateTitles: 'Generate titles with AI',
  generatingTitles: 'Generating...',
  chooseModel: 'Choose model',
  recommended: 'Top pick',
  applyTitle: 'Apply title',
  runAnnotation: 'Run AI annotation',
  annotating: 'Annotating...',
  runAnnotationHint: '根据文章内容执行 AI 关键词标注',
  prompt: 'Prompt',
  promptPlaceholder: 'Additional requirements, e.g. prioritize technical terms and conclusions',
  currentModel: 'Current model',
  unconfigured: 'Not configured',
  annotationResult: 'Result',
  noMatches: 'No matching source text',
  keywordSeparator: ', ',
  tagExtraction: 'Tag extraction',
  tagHelp: 'AI detects article categories and appends them as # tags.',
  extractTags: 'Extract tags with AI',
  extracting: 'Extracting...',
  tagPlaceholder: 'Separate tags with commas, e.g. AI, productivity, content creation',
  updateEnd: 'Update article end',
  articleRequired: 'Enter article content first',
  modelRequired: 'No model is available. Configure one in Settings first',
  annotateFailed: 'AI annotation failed',
  invalidTitles: 'The model returned no valid titles. Try again',
  titleFailed: 'Title generation failed',
  invalidTags: 'The model returned no valid tags. Try again',
  tagsFailed: 'Tag extraction failed',
};
