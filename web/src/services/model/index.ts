// The model client's public face for pages and dialogs.
export { chat, createModelChat, embedText, listProviderModels, ModelChat } from './modelChat';
export type { ChatStream, ModelChatClient } from './modelChat';
export { cosineSimilarity, retrieveTopChunks } from './embedding';
export type { EmbeddingVector, KnowledgeChunk } from './embedding';
export { ModelChatError } from './types';
export type { ChatChunk, ChatMessage } from './types';
