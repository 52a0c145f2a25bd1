// The chat page's state and its actions: sending with the knowledge step and a stop mark per
// send, stop, redo, new chat and opening a stored session. Actions read the store's state when
// they run, so a send that outlives the view still finds its way.
import { create } from 'zustand';
import { appTextsFor } from '../../i18n/appTexts';
import { useLangStore, type Lang } from '../../i18n/langStore';
import { errorLine } from '../../services/failureText';
import { ModelChat, retrieveTopChunks, type ModelChatClient } from '../../services/model';
import { useConfigStore, type ConfigFields } from '../../store/configStore';
import {
  ALL,
  EMBEDDING_MODEL,
  KNOWLEDGE_CHUNKS,
  LOCAL_EMBEDDING_BASE,
  NONE,
  chosenSkills,
  fittingSelection,
  initialSelection,
  makeSessionId,
  modelEntries,
  searchedChunks,
  sessionTitle,
  splitSelection,
  systemPrompt,
  upsertSession,
} from './chatLogic';
import {
  globalMemories,
  useChatHistoryStore,
  useKnowledgeStore,
  useMemoryStore,
  useSkillStore,
  type ChatSession,
  type KnowledgeStoreChunk,
  type MemoryGroup,
  type Skill,
  type StoredMessage,
} from './chatStores';

export type ShownMessage = StoredMessage;

/**
 * The session a view saves into. New chat, opening a stored session and each mount make a new
 * slot; a send keeps the slot it began in, so it never writes into another session.
 */
interface SessionSlot {
  id: string;
  createdAt: number;
  /** Number of the latest send begun in this slot. */
  latestSend: number;
}

export interface ChatPageState {
  messages: ShownMessage[];
  composer: string;
  streaming: boolean;
  streamingText: string;
  historyOpen: boolean;
  modelSelection: string;
  skillSelection: string;
  knowledgeSelection: string;
  category: number;
  slot: SessionSlot;
  /** The stop mark of the send that the view shows running. */
  running: { stopped: boolean } | null;
}

export interface ChatPageDeps {
  model: Pick<ModelChatClient, 'chat' | 'embedText'>;
  config: () => Pick<ConfigFields, 'llmConfig' | 'providerConfigs'>;
  lang: () => Lang;
  skills: () => readonly Skill[];
  memories: () => readonly MemoryGroup[];
  knowledgeChunks: () => readonly KnowledgeStoreChunk[];
  sessions: () => readonly ChatSession[];
  setSessions: (sessions: ChatSession[]) => void;
  now: () => number;
  random: () => number;
}

const newSlot = (): SessionSlot => ({ id: '', createdAt: 0, latestSend: 0 });

export function createChatPage(deps: ChatPageDeps) {
  function freshState(): ChatPageState {
    return {
      messages: [],
      composer: '',
      streaming: false,
      streamingText: '',
      historyOpen: false,
      modelSelection: initialSelection(deps.config()),
      skillSelection: ALL,
      knowledgeSelection: ALL,
      category: 0,
      slot: newSlot(),
      running: null,
    };
  }

  const useStore = create<ChatPageState>()(() => freshState());
  const get = () => useStore.getState();
  const set = (patch: Partial<ChatPageState>) => useStore.setState(patch);

  /** The page as it starts on every mount: home view, empty composer, no session. */
  function resetChatPage(): void {
    useStore.setState(freshState(), true);
  }

  const setComposer = (composer: string) => set({ composer });
  const setCategory = (category: number) => set({ category });
  const setSkillSelection = (skillSelection: string) => set({ skillSelection });
  const setKnowledgeSelection = (knowledgeSelection: string) => set({ knowledgeSelection });
  const setModelSelection = (modelSelection: string) => set({ modelSelection });
  const toggleHistory = () => set({ historyOpen: !get().historyOpen });
  const closeHistory = () => set({ historyOpen: false });

  /** Keeps the model selection on an entry of the current list. */
  function fitModelSelection(): void {
    const fitted = fittingSelection(get().modelSelection, modelEntries(deps.config()));
    if (fitted !== get().modelSelection) set({ modelSelection: fitted });
  }

  /** The knowledge block's chunks; any failure leaves the block out. */
  async function knowledgeFor(question: string, selection: string): Promise<{ text: string }[]> {
    const chunks = searchedChunks(deps.knowledgeChunks(), selection);
    if (chunks.length === 0) return [];
    const configured = deps.config().providerConfigs.ollama?.baseUrl;
    const baseUrl =
      typeof configured === 'string' && configured !== '' ? configured : LOCAL_EMBEDDING_BASE;
    let vector: unknown;
    try {
      vector = await deps.model.embedText(question, { baseUrl, model: EMBEDDING_MODEL });
    } catch {
      // Only the embedding request is tried: the local model server is optional, and the question
      // goes out without the block when it is down, refuses or answers with an error.
      return [];
    }
    return retrieveTopChunks(Array.isArray(vector) ? vector : [], chunks, KNOWLEDGE_CHUNKS);
  }

  function saveSession(slot: SessionSlot, question: string, messages: ShownMessage[]): void {
    const now = deps.now();
    if (slot.id === '') {
      slot.id = makeSessionId(now, deps.random);
      slot.createdAt = now;
    }
    const session: ChatSession = {
      id: slot.id,
      title: sessionTitle(question),
      createdAt: slot.createdAt,
      updatedAt: now,
      messages: messages.map(({ role, content }) => ({ role, content: String(content) })),
      entityId: null,
    };
    deps.setSessions(upsertSession(deps.sessions(), session));
  }

  let sendCount = 0;

  async function runSend(question: string, base: ShownMessage[]): Promise<void> {
    const state = get();
    const slot = state.slot;
    const seq = (sendCount += 1);
    slot.latestSend = seq;
    const mark = { stopped: false };
    const conversation: ShownMessage[] = [...base, { role: 'user', content: question }];
    set({
      composer: '',
      streaming: true,
      streamingText: '',
      running: mark,
      messages: conversation,
    });
    // The view still shows this send: same slot, and no newer send began in it.
    const shown = () => get().slot === slot && get().running === mark;

    const chunks = await knowledgeFor(question, state.knowledgeSelection);
    const skills = chosenSkills(deps.skills(), state.skillSelection);
    const memories = globalMemories(deps.memories());
    const lang = deps.lang();
    const system = systemPrompt(lang, { skills, memories, chunks });
    const config = deps.config();
    const { provider, model } = splitSelection(state.modelSelection, config);

    let answer = '';
    try {
      const stream = deps.model.chat(
        conversation.map(({ role, content }) => ({ role, content })),
        system,
        model,
        provider,
      );
      for await (const piece of stream) {
        if (mark.stopped) break;
        answer += piece.content;
        if (shown()) set({ streamingText: answer });
      }
    } catch (error) {
      if (!mark.stopped && shown()) {
        const text = errorLine(error);
        set({
          messages: [
            ...conversation,
            { role: 'assistant', content: appTextsFor(lang).copilot.error(text) },
          ],
        });
      }
      if (shown()) set({ streaming: false, streamingText: '', running: null });
      return;
    }
    // A newer send in the same session holds the conversation now: this answer is dropped.
    if (slot.latestSend !== seq) return;
    const finished: ShownMessage[] = [...conversation, { role: 'assistant', content: answer }];
    const visible = get().slot === slot;
    saveSession(slot, question, finished);
    if (visible) set({ messages: finished });
    if (shown()) set({ streaming: false, streamingText: '', running: null });
  }

  /** Sends the composer text. */
  function send(): Promise<void> {
    const { composer, streaming, messages } = get();
    const question = composer.trim();
    if (question === '' || streaming) return Promise.resolve();
    return runSend(question, messages);
  }

  /** Marks the running send stopped; it leaves its stream when the next piece arrives. */
  function stop(): void {
    const { running } = get();
    if (!running) return;
    running.stopped = true;
    set({ streaming: false, streamingText: '', running: null });
  }

  /** Asks the last question again in place of the answer after it. */
  function redo(): Promise<void> {
    const { streaming, messages } = get();
    const last = messages.at(-1);
    const before = messages.at(-2);
    if (streaming || messages.length < 2 || last?.role !== 'assistant' || before?.role !== 'user') {
      return Promise.resolve();
    }
    return runSend(before.content.trim(), messages.slice(0, -2));
  }

  /** Back to the home view; the stored session stays as it is. */
  function newChat(): void {
    set({
      messages: [],
      slot: newSlot(),
      streaming: false,
      streamingText: '',
      running: null,
    });
  }

  function openSession(session: ChatSession): void {
    set({
      messages: session.messages.map(({ role, content }) => ({ role, content })),
      slot: { id: session.id, createdAt: session.createdAt, latestSend: 0 },
      historyOpen: false,
      streaming: false,
      streamingText: '',
      running: null,
    });
  }

  return {
    useStore,
    resetChatPage,
    setComposer,
    setCategory,
    setSkillSelection,
    setKnowledgeSelection,
    setModelSelection,
    toggleHistory,
    closeHistory,
    fitModelSelection,
    send,
    stop,
    redo,
    newChat,
    openSession,
  };
}

export type ChatPage = ReturnType<typeof createChatPage>;

/** What the page reads from and writes to the app's own stores. */
export const appStoreDeps: Omit<ChatPageDeps, 'model' | 'now' | 'random'> = {
  config: () => useConfigStore.getState(),
  lang: () => useLangStore.getState().lang,
  skills: () => useSkillStore.getState().skills,
  memories: () => useMemoryStore.getState().memories,
  knowledgeChunks: () => useKnowledgeStore.getState().chunks,
  sessions: () => useChatHistoryStore.getState().sessions,
  setSessions: (sessions) => useChatHistoryStore.getState().setSessions(sessions),
};

export const chatPage: ChatPage = createChatPage({
  ...appStoreDeps,
  model: ModelChat,
  now: () => Date.now(),
  random: Math.random,
});

export { NONE };
