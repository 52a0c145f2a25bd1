/** The 13 model providers, in the order of the settings dialog's provider select. */
export const PROVIDER_IDS = [
  'ollama',
  'openai',
  'anthropic',
  'deepseek',
  'copilot',
  'minimax',
  'siliconflow',
  'stepfun',
  'openrouter',
  'nvidia',
  'bailian',
  'volcengine',
  'custom',
] as const;

export type ProviderId = (typeof PROVIDER_IDS)[number];

/** What the model client needs to reach a provider. */
export type ProviderNeeds = 'baseUrl' | 'key' | 'keyAndBaseUrl' | 'baseUrlOptionalKey';

export interface ProviderInfo {
  id: ProviderId;
  label: string;
  needs: ProviderNeeds;
  showBaseUrl: boolean;
  showApiKey: boolean;
  apiKeyOptional: boolean;
  /** Placeholder of the empty Base URL field; never stored, never used as an address. */
  baseUrlHint: string | null;
  /** What the model listing answers when the provider's own list cannot be had. */
  builtInModels: readonly string[];
}

export const LOCAL_MODEL_SERVER_URL = 'http://127.0.0.1:11434';

/** Public OpenAI-compatible API bases of the providers that have one. */
export const PUBLIC_API_BASES: Partial<Record<ProviderId, string>> = {
  openai: 'https://api.openai.com/v1',
  deepseek: 'https://api.deepseek.com/v1',
  minimax: 'https://api.minimax.chat/v1',
  siliconflow: 'https://api.siliconflow.cn/v1',
  stepfun: 'https://api.stepfun.com/v1',
  openrouter: 'https://openrouter.ai/api/v1',
  nvidia: 'https://integrate.api.nvidia.com/v1',
  bailian: 'https://dashscope.aliyuncs.com/compatible-mode/v1',
  volcengine: 'https://ark.cn-beijing.volces.com/api/v3',
};

function keyed(id: ProviderId, builtInModels: readonly string[] = []): ProviderInfo {
  return {
    id,
    label: id,
    needs: 'keyAndBaseUrl',
    showBaseUrl: true,
    showApiKey: true,
    apiKeyOptional: false,
    baseUrlHint: PUBLIC_API_BASES[id] ?? null,
    builtInModels,
  };
}

function fixedAddress(id: ProviderId, builtInModels: readonly string[] = []): ProviderInfo {
  return {
    id,
    label: id,
    needs: 'key',
    showBaseUrl: false,
    showApiKey: true,
    apiKeyOptional: false,
    baseUrlHint: null,
    builtInModels,
  };
}

export const PROVIDERS: readonly ProviderInfo[] = [
  {
    id: 'ollama',
    label: 'ollama',
    needs: 'baseUrl',
    showBaseUrl: true,
    showApiKey: false,
    apiKeyOptional: false,
    baseUrlHint: LOCAL_MODEL_SERVER_URL,
    builtInModels: [],
  },
  keyed('openai', ['gpt-4o', 'gpt-4o-mini', 'gpt-4.1', 'gpt-4.1-mini', 'o4-mini', 'o3-mini']),
  fixedAddress('anthropic', [
    'claude-opus-4-5',
    'claude-sonnet-4-5',
    'claude-haiku-4-5',
    'claude-3-5-sonnet-20241022',
  ]),
  keyed('deepseek', ['deepseek-chat', 'deepseek-reasoner']),
  fixedAddress('copilot'),
  keyed('minimax', ['MiniMax-Text-01', 'MiniMax-M1', 'MiniMax-M1-mini', 'MiniMax-M2']),
  keyed('siliconflow'),
  keyed('stepfun', ['step-2-16k', 'step-2-mini', 'step-1-8k', 'step-1-flash']),
  keyed('openrouter', [
    'openai/gpt-4o',
    'anthropic/claude-3.5-sonnet',
    'deepseek/deepseek-chat',
    'google/gemini-2.0-flash-001',
  ]),
  keyed('nvidia', [
    'meta/llama-4-maverick-17b-128e-instruct',
    'meta/llama-3.3-70b-instruct',
    'deepseek-ai/deepseek-r1',
  ]),
  keyed('bailian', ['qwen-max', 'qwen-plus', 'qwen-turbo', 'qwen-long', 'qwen2.5-72b-instruct']),
  keyed('volcengine', ['doubao-pro-32k', 'doubao-lite-32k', 'doubao-pro-4k']),
  {
    id: 'custom',
    label: 'Custom Endpoint',
    needs: 'baseUrlOptionalKey',
    showBaseUrl: true,
    showApiKey: true,
    apiKeyOptional: true,
    baseUrlHint: null,
    builtInModels: [],
  },
];

export function providerInfo(id: string): ProviderInfo | undefined {
  return PROVIDERS.find((p) => p.id === id);
}

export function isProviderId(id: unknown): id is ProviderId {
  return typeof id === 'string' && (PROVIDER_IDS as readonly string[]).includes(id);
}
