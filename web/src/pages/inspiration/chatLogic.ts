// Pure rules of the chat page: the model list, the system prompt, sessions and the think split.
import type { ConfigFields } from '../../store/configStore';
import type { ChatSession, KnowledgeStoreChunk, MemoryEntry, Skill } from './chatStores';

export const ALL = '__all__';
export const NONE = '__none__';
export const NEW_CHAT_TITLE = 'New chat';
export const EMBEDDING_MODEL = 'nomic-embed-text';
export const LOCAL_EMBEDDING_BASE = 'http://127.0.0.1:11434';
export const MAX_SESSIONS = 100;
export const HISTORY_ROWS = 20;
export const MEMORY_LINES = 10;
export const KNOWLEDGE_CHUNKS = 5;

export interface ModelEntry {
  provider: string;
  model: string;
  /** provider, "::", model */
  value: string;
}

type ModelConfig = Pick<ConfigFields, 'llmConfig' | 'providerConfigs'>;

/** Every provider's model and listed models in key order, the active pair first, no repeats. */
export function modelEntries(config: ModelConfig): ModelEntry[] {
  const entries: ModelEntry[] = [];
  const seen = new Set<string>();
  const add = (provider: string, model: string) => {
    const value = `${provider}::${model}`;
    if (seen.has(value)) return;
    seen.add(value);
    entries.push({ provider, model, value });
  };
  const active = config.llmConfig.model.trim();
  if (active !== '') add(config.llmConfig.provider, active);
  for (const [provider, record] of Object.entries(config.providerConfigs)) {
    if (!record) continue;
    const values = [record.model, ...(Array.isArray(record.models) ? record.models : [])];
    for (const value of values) {
      if (typeof value === 'string' && value.trim() !== '') add(provider, value);
    }
  }
  return entries;
}

export function initialSelection(config: ModelConfig): string {
  return `${config.llmConfig.provider}::${config.llmConfig.model}`;
}

/** The selection kept when it names an entry, else the first entry's value or empty. */
export function fittingSelection(selection: string, entries: readonly ModelEntry[]): string {
  if (entries.some((entry) => entry.value === selection)) return selection;
  return entries[0]?.value ?? '';
}

/** Provider and model of a selection (split at the first "::"); empty gives the active pair. */
export function splitSelection(
  selection: string,
  config: ModelConfig,
): { provider: string; model: string } {
  if (selection === '')
    return { provider: config.llmConfig.provider, model: config.llmConfig.model };
  const at = selection.indexOf('::');
  if (at < 0) return { provider: selection, model: '' };
  return { provider: selection.slice(0, at), model: selection.slice(at + 2) };
}

export function chosenSkills(skills: readonly Skill[], selection: string): Skill[] {
  if (selection === NONE) return [];
  if (selection === ALL) return [...skills];
  return skills.filter((skill) => skill.name === selection);
}

/** The embedded chunks a knowledge selection searches. */
export function searchedChunks(
  chunks: readonly KnowledgeStoreChunk[],
  selection: string,
): KnowledgeStoreChunk[] {
  if (selection === NONE) return [];
  return chunks.filter(
    (chunk) => chunk.vector.length > 0 && (selection === ALL || chunk.docId === selection),
  );
}

const BLOCK_RULE = '\n\n---\n';

function skillBlock(skills: readonly Skill[]): string {
  if (skills.length === 0) return '';
  const body = skills.map((skill) => `### ${skill.name}\n\n${skill.content}`).join('\n\n---\n\n');
  return `${BLOCK_RULE}## 参考技能库\n\n${body}`;
}

function memoryBlock(entries: readonly MemoryEntry[], formatDate: (ms: number) => string): string {
  if (entries.length === 0) return '';
  const lines = entries
    .slice(0, MEMORY_LINES)
    .map((entry) => `- [${formatDate(entry.createdAt)}] ${entry.summary}`);
  return `${BLOCK_RULE}## 历史记忆\n\n${lines.join('\n')}`;
}

function knowledgeBlock(chunks: readonly { text: string }[]): string {
  if (chunks.length === 0) return '';
  const body = chunks.map((chunk, index) => `[${index + 1}] ${chunk.text}`).join('\n\n');
  return `${BLOCK_RULE}## 相关知识库内容\n\n${body}`;
}

/** A local date in the web view's default format. */
export const localDate = (ms: number) => new Date(ms).toLocaleDateString();

export function systemPrompt(
  lang: string,
  blocks: {
    skills: readonly Skill[];
    memories: readonly MemoryEntry[];
    chunks: readonly { text: string }[];
  },
  formatDate: (ms: number) => string = localDate,
): string {
  const english = lang === 'en';
  const opening = english ? 'You are a professional AI assistant.' : '你是一个专业的 AI 助手。';
  const closing = english
    ? 'Answer in concise, accurate English.'
    : '请用简洁、准确的中文回答问题。';
  return (
    opening +
    skillBlock(blocks.skills) +
    memoryBlock(blocks.memories, formatDate) +
    knowledgeBlock(blocks.chunks) +
    `\n\n${closing}`
  );
}

/** "session-", the time in ms, "-" and four base-36 characters. */
export function makeSessionId(now: number, random: () => number): string {
  const alphabet = '0123456789abcdefghijklmnopqrstuvwxyz';
  let tail = '';
  for (let i = 0; i < 4; i += 1) tail += alphabet[Math.min(35, Math.floor(random() * 36))];
  return `session-${now}-${tail}`;
}

export function sessionTitle(question: string): string {
  return question === '' ? NEW_CHAT_TITLE : question.slice(0, 40);
}

/** A stored session replaced in place; a new one in front, the list cut to 100. */
export function upsertSession(
  sessions: readonly ChatSession[],
  session: ChatSession,
): ChatSession[] {
  const at = sessions.findIndex((stored) => stored.id === session.id);
  if (at >= 0) return sessions.map((stored, index) => (index === at ? session : stored));
  return [session, ...sessions].slice(0, MAX_SESSIONS);
}

/** The history panel's rows: the entity's sessions in stored order, at most 20. */
export function historyRows(
  sessions: readonly ChatSession[],
  entityId: string | null,
): ChatSession[] {
  return sessions.filter((session) => session.entityId === entityId).slice(0, HISTORY_ROWS);
}

export function historyRowText(session: ChatSession): string {
  return `${(session.messages[0]?.content ?? '').slice(0, 40)}...`;
}

export interface ThinkSplit {
  visible: string;
  think: string;
  thinking: boolean;
}

/** Takes apart the first "<think>" … "</think>" pair; an unclosed tag is still thinking. */
export function splitThink(text: string): ThinkSplit {
  const open = text.indexOf('<think>');
  if (open < 0) return { visible: text, think: '', thinking: false };
  const start = open + '<think>'.length;
  const close = text.indexOf('</think>', start);
  if (close < 0) return { visible: text.slice(0, open), think: text.slice(start), thinking: true };
  return {
    visible: text.slice(0, open) + text.slice(close + '</think>'.length),
    think: text.slice(start, close),
    thinking: false,
  };
}
