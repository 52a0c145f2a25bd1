// The messages of the model road, in the interface language at the time of the failure.
import { useLangStore, type Lang } from '../../i18n/langStore';

export interface ModelTexts {
  noModelConfigured: string;
  allModelsUnavailable: string;
  emptyReply: (provider: string, model: string) => string;
  /** `api` is the service's own name ("Ollama", "Anthropic"). */
  apiError: (api: string, status: number) => string;
  unreadableBody: string;
}

export const zhModelTexts: ModelTexts = {
  noModelConfigured: '未找到可用的模型配置，请先在设置中配置服务商和模型',
  allModelsUnavailable: '所有模型均不可用',
  emptyReply: (provider, model) => `${provider}/${model} 返回了空响应`,
  apiError: (api, status) => `${api} API 错误: ${status}`,
  unreadableBody: '无法读取响应流',
};

export const enModelTexts: ModelTexts = {
  noModelConfigured:
    'No usable model is configured; set up a provider and a model in the settings first',
  allModelsUnavailable: 'No model is available',
  emptyReply: (provider, model) => `${provider}/${model} returned an empty reply`,
  apiError: (api, status) => `${api} API error: ${status}`,
  unreadableBody: 'The reply stream cannot be read',
};

/** Chinese for "zh", English for any other language. */
export function modelTextsFor(lang: Lang): ModelTexts {
  return lang === 'zh' ? zhModelTexts : enModelTexts;
}

export const currentModelTexts = (): ModelTexts => modelTextsFor(useLangStore.getState().lang);
