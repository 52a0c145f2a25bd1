import { useLangStore, type Lang } from './langStore';

type Text = string;
type TextOf = (value: string) => string;

export interface AppTexts {
  app: {
    title: Text;
    settings: Text;
    toDark: Text;
    toLight: Text;
    updateAvailable: TextOf;
    navInspiration: Text;
    navMaterials: Text;
    navGzh: Text;
    navCard: Text;
  };
  settings: {
    title: Text;
    tabLlm: Text;
    tabFallback: Text;
    tabWeRead: Text;
    tabSkills: Text;
    tabKb: Text;
    tabMemory: Text;
    tabAbout: Text;
    save: Text;
    cancel: Text;
    test: Text;
    testing: Text;
    testOk: Text;
    testFail: TextOf;
    provider: Text;
    optional: Text;
    modelId: Text;
    modelIdPlaceholder: Text;
    model: Text;
    availableModels: Text;
    fallbackDescription: Text;
    fallbackEmpty: Text;
    fallbackAdd: Text;
    fallbackNoModels: Text;
    moveUp: Text;
    moveDown: Text;
    remove: Text;
    comingSoon: TextOf;
    aboutDescription: Text;
  };
  copilot: {
    send: Text;
    stop: Text;
    newSession: Text;
    history: Text;
    historyTitle: Text;
    noHistory: Text;
    model: Text;
    skill: Text;
    knowledge: Text;
    noModels: Text;
    allSkills: Text;
    noSkill: Text;
    allKnowledge: Text;
    noKnowledge: Text;
    thinkingStream: Text;
    thoughtProcess: Text;
    copy: Text;
    copied: Text;
    redo: Text;
    error: TextOf;
  };
  common: {
    close: Text;
  };
}

export const zhTexts: AppTexts = {
  app: {
    title: 'Quorvel',
    settings: '设置',
    toDark: '切换深色',
    toLight: '切换浅色',
    updateAvailable: (version) => `↑ v${version} 可更新`,
    navInspiration: '灵感',
    navMaterials: '素材',
    navGzh: '图文',
    navCard: '卡片',
  },
  settings: {
    title: '设置',
    tabLlm: '模型',
    tabFallback: 'Fallback',
    tabWeRead: '微信读书',
    tabSkills: '技能',
    tabKb: '知识库',
    tabMemory: '记忆',
    tabAbout: '关于',
    save: '保存',
    cancel: '取消',
    test: '测试连接',
    testing: '测试中...',
    testOk: '连接成功',
    testFail: (message) => `连接失败: ${message}`,
    provider: '服务商',
    optional: '（可选）',
    modelId: '模型 ID',
    modelIdPlaceholder: '例如 vendor/model-name',
    model: '模型',
    availableModels: '可用模型',
    fallbackDescription: '主模型不可用时，将按顺序尝试以下备用模型。失败模型会进入指数退避冷却。',
    fallbackEmpty: '尚未配置备用模型',
    fallbackAdd: '添加备用模型',
    fallbackNoModels: '没有其他已配置模型',
    moveUp: '上移',
    moveDown: '下移',
    remove: '删除',
    comingSoon: (label) => `${label}功能正在建设中`,
    aboutDescription: '一款面向内容创作者的智能排版与卡片生成工具。',
  },
  copilot: {
    send: '发送',
    stop: '停止',
    newSession: '新对话',
    history: '历史',
    historyTitle: '历史对话',
    noHistory: '暂无历史对话',
    model: '模型',
    skill: 'Skill',
    knowledge: '知识库',
    noModels: '暂无可用模型',
    allSkills: '全部 Skill',
    noSkill: '不使用 Skill',
    allKnowledge: '全部知识库',
    noKnowledge: '不使用知识库',
    thinkingStream: '思考中...',
    thoughtProcess: '思考过程',
    copy: '复制',
    copied: '已复制',
    redo: '重新生成',
    error: (message) => `错误：${message}`,
  },
  common: {
    close: '关闭',
  },
};

export const enTexts: AppTexts = {
  app: {
    title: 'Quorvel',
    settings: 'Settings',
    toDark: 'Dark mode',
    toLight: 'Light mode',
    updateAvailable: (version) => `↑ v${version} available`,
    navInspiration: 'Inspire',
    navMaterials: 'Materials',
    navGzh: 'Article',
    navCard: 'Cards',
  },
  settings: {
    title: 'Settings',
    tabLlm: 'Model',
    tabFallback: 'Fallback',
    tabWeRead: 'WeRead',
    tabSkills: 'Skills',
    tabKb: 'Knowledge',
    tabMemory: 'Memory',
    tabAbout: 'About',
    save: 'Save',
    cancel: 'Cancel',
    test: 'Test connection',
    testing: 'Testing...',
    testOk: 'Connected',
    testFail: (message) => `Failed: ${message}`,
    provider: 'Provider',
    optional: ' (optional)',
    modelId: 'Model ID',
    modelIdPlaceholder: 'e.g. vendor/model-name',
    model: 'Model',
    availableModels: 'Available models',
    fallbackDescription:
      'When the primary model is unavailable, fallback models are tried in order. Failed models use exponential backoff.',
    fallbackEmpty: 'No fallback models configured',
    fallbackAdd: 'Add fallback model',
    fallbackNoModels: 'No other configured models',
    moveUp: 'Move up',
    moveDown: 'Move down',
    remove: 'Remove',
    comingSoon: (label) => `${label} is coming soon`,
    aboutDescription: 'An intelligent publishing and card creation tool for content creators.',
  },
  copilot: {
    send: 'Send',
    stop: 'Stop',
    newSession: 'New chat',
    history: 'History',
    historyTitle: 'Chat history',
    noHistory: 'No history',
    model: 'Model',
    skill: 'Skill',
    knowledge: 'Knowledge base',
    noModels: 'No available models',
    allSkills: 'All skills',
    noSkill: 'No skill',
    allKnowledge: 'All knowledge',
    noKnowledge: 'No knowledge',
    thinkingStream: 'Thinking...',
    thoughtProcess: 'Thought process',
    copy: 'Copy',
    copied: 'Copied',
    redo: 'Redo',
    error: (message) => `Error: ${message}`,
  },
  common: {
    close: 'Close',
  },
};

/** The dictionary of a language: English for "en", Chinese for "zh" and for anything else. */
export function appTextsFor(lang: Lang): AppTexts {
  return lang === 'en' ? enTexts : zhTexts;
}

/**
 * The dictionary of the current language. Called during a component's render, it also
 * subscribes that component to the language.
 */
export function currentAppTexts(): AppTexts {
  return appTextsFor(useLangStore((state) => state.lang));
}
