// The messages of the model road: Chinese in both interface languages.

export const modelTexts = {
  noModelConfigured: '未找到可用的模型配置，请先在设置中配置服务商和模型',
  allModelsUnavailable: '所有模型均不可用',
  emptyReply: (provider: string, model: string) => `${provider}/${model} 返回了空响应`,
  /** `api` is the service's own name ("Ollama", "Anthropic"). */
  apiError: (api: string, status: number) => `${api} API 错误: ${status}`,
  unreadableBody: '无法读取响应流',
};
