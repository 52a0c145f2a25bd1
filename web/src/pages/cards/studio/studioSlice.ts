// What every slice of the studio store is built from: the injected dependencies, the store's
// getter and setter, and the page session a flow holds across its awaits.
import type { ChatChunk, ChatMessage } from '../../../services/model';
import type { PageSession } from '../../../store/pageSession';
import type { ConfigFields } from '../../../store/configStore';
import type { Invoke } from './cardPlan';
import type { CardStoreApi } from './cardStore';
import type { PRESET_FILE_FILTERS } from './layoutPresets';
import type { StudioState } from './studioState';
import type { StudioTexts } from './studioTexts';

type ChatFn = (
  messages: ChatMessage[],
  system?: string,
  model?: string,
  provider?: string,
) => AsyncIterable<ChatChunk>;

export interface StudioDeps {
  cards: CardStoreApi;
  invoke: Invoke;
  chat: ChatFn;
  config: () => Pick<ConfigFields, 'llmConfig' | 'providerConfigs'>;
  lang: () => string;
  saveTextFile: (
    text: string,
    name: string,
    filters: typeof PRESET_FILE_FILTERS,
  ) => Promise<boolean>;
  openTextFile: (filters: typeof PRESET_FILE_FILTERS) => Promise<string | null>;
  writeClipboard: (text: string) => Promise<void>;
  now: () => number;
  randomUUID?: () => string;
  setTimer: (run: () => void, ms: number) => unknown;
}

export interface StudioSliceContext {
  deps: StudioDeps;
  get: () => StudioState;
  set: (fields: Partial<StudioState>) => void;
  /** Each opening of the page is a session; a flow only writes page state of its own session. */
  session: PageSession<StudioState>;
  /** The page texts in the language of the moment. */
  t: () => StudioTexts;
}
