// The whole interface, plus the model client on `window.__probe` so that a browser test can
// ask for an answer the way a page does and read the items it streams.
import '../../../src/main';
import { ModelChat } from '../../../src/services/model';
import type { ChatChunk, ChatMessage } from '../../../src/services/model';

interface ProbeAnswer {
  items: ChatChunk[];
  error?: string;
}

async function ask(messages: ChatMessage[], system?: string, model?: string, provider?: string, stopAfter?: number): Promise<ProbeAnswer> {
  const items: ChatChunk[] = [];
  try {
    for await (const item of ModelChat.chat(messages, system, model, provider)) {
      items.push(item);
      if (stopAfter !== undefined && items.length >= stopAfter) break;
    }
    return { items };
  } catch (error) {
    return { items, error: (error as Error).message };
  }
}

(window as unknown as { __probe: unknown }).__probe = {
  ask,
  listModels: ModelChat.listProviderModels,
  embed: ModelChat.embedText,
};
