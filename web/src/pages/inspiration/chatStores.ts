// The chat page's persisted stores: the chat history (written by the page) and the skills,
// memories and knowledge base (only read). Every record read back is checked: what fits is
// kept, a record that does not fit is skipped.
import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { localPersistence, readStoredState } from '../../store/persistence';
import { fieldsOf, listOf, text, type Reader } from '../../store/storedFields';

export const CHAT_HISTORY_KEY = 'my-app-chat-history';
export const SKILLS_KEY = 'my-app-skills';
export const MEMORY_KEY = 'my-app-memory';
export const KNOWLEDGE_KEY = 'my-app-kb';

export interface StoredMessage {
  role: 'user' | 'assistant';
  content: string;
}

export interface ChatSession {
  id: string;
  title: string;
  createdAt: number;
  updatedAt: number;
  messages: StoredMessage[];
  entityId: string | null;
}

export interface Skill {
  name: string;
  content: string;
  updatedAt?: number;
}

export interface MemoryEntry {
  id: string;
  summary: string;
  createdAt: number;
}

export interface MemoryGroup {
  entityId: string;
  entries: MemoryEntry[];
}

export interface KnowledgeDoc {
  id: string;
  title: string;
}

export interface KnowledgeStoreChunk {
  id: string;
  docId: string;
  text: string;
  vector: number[];
  [field: string]: unknown;
}

const finite: Reader<number> = (value) =>
  typeof value === 'number' && Number.isFinite(value) ? value : undefined;
const textOrNull: Reader<string | null> = (value) =>
  value === null || typeof value === 'string' ? value : undefined;
const id: Reader<string> = (value) =>
  typeof value === 'string'
    ? value
    : typeof value === 'number' && Number.isFinite(value)
      ? String(value)
      : undefined;

/** A vector fits only whole: every element a finite number. */
const vector: Reader<number[]> = (value) =>
  Array.isArray(value) && value.every((n) => typeof n === 'number' && Number.isFinite(n))
    ? value
    : undefined;

const readMessage = fieldsOf<StoredMessage>(
  {
    role: (value) => (value === 'user' || value === 'assistant' ? value : undefined),
    content: text,
  },
  ['role', 'content'],
) as Reader<StoredMessage>;

const readSession = fieldsOf<ChatSession>(
  {
    id: text,
    title: text,
    createdAt: finite,
    updatedAt: finite,
    messages: listOf(readMessage),
    entityId: textOrNull as Reader<string>,
  },
  ['id', 'createdAt', 'updatedAt', 'messages'],
);

function completeSession(value: unknown): ChatSession | undefined {
  const read = readSession(value);
  if (!read) return undefined;
  return {
    id: read.id!,
    title: read.title ?? '',
    createdAt: read.createdAt!,
    updatedAt: read.updatedAt!,
    messages: read.messages!,
    entityId: read.entityId ?? null,
  };
}

const readSkill = fieldsOf<Skill>({ name: text, content: text, updatedAt: finite }, [
  'name',
  'content',
]) as Reader<Skill>;

const readEntry = fieldsOf<MemoryEntry>({ id, summary: text, createdAt: finite }, [
  'id',
  'summary',
  'createdAt',
]) as Reader<MemoryEntry>;

const readGroup = fieldsOf<MemoryGroup>({ entityId: text, entries: listOf(readEntry) }, [
  'entityId',
  'entries',
]) as Reader<MemoryGroup>;

const readDoc = fieldsOf<KnowledgeDoc>({ id, title: text }, [
  'id',
  'title',
]) as Reader<KnowledgeDoc>;

const readChunk = fieldsOf<KnowledgeStoreChunk>({ id, docId: id, text, vector }, [
  'id',
  'docId',
  'text',
  'vector',
]) as Reader<KnowledgeStoreChunk>;

export interface ChatHistoryState {
  sessions: ChatSession[];
  setSessions: (sessions: ChatSession[]) => void;
}

export const useChatHistoryStore = create<ChatHistoryState>()(
  persist(
    (set) => ({ sessions: [], setSessions: (sessions) => set({ sessions }) }),
    localPersistence<ChatHistoryState, { sessions: ChatSession[] }>(
      CHAT_HISTORY_KEY,
      (state) => ({ sessions: state.sessions }),
      fieldsOf<{ sessions: ChatSession[] }>({ sessions: listOf(completeSession) }),
    ),
  ),
);

/** A store that the interface only reads: loaded from its key once, never written. */
function readOnlyStore<T extends object>(key: string, defaults: T, pick: Reader<Partial<T>>) {
  const stored = readStoredState(key);
  return create<T>()(() => ({ ...defaults, ...(stored === null ? {} : pick(stored)) }));
}

export const useSkillStore = readOnlyStore<{ skills: Skill[] }>(
  SKILLS_KEY,
  { skills: [] },
  fieldsOf({ skills: listOf(readSkill) }),
);

export const useMemoryStore = readOnlyStore<{ memories: MemoryGroup[] }>(
  MEMORY_KEY,
  { memories: [] },
  fieldsOf({ memories: listOf(readGroup) }),
);

export const useKnowledgeStore = readOnlyStore<{
  docs: KnowledgeDoc[];
  chunks: KnowledgeStoreChunk[];
}>(
  KNOWLEDGE_KEY,
  { docs: [], chunks: [] },
  fieldsOf({ docs: listOf(readDoc), chunks: listOf(readChunk) }),
);

export const GLOBAL_MEMORY = '__global__';

export function globalMemories(groups: readonly MemoryGroup[]): MemoryEntry[] {
  return groups.find((group) => group.entityId === GLOBAL_MEMORY)?.entries ?? [];
}
