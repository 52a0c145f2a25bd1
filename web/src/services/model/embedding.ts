// Embedding requests to the local model server and the similarity ranking of knowledge chunks.
import { withoutV1 } from './directTransports';
import type { FetchLike } from './types';

export type EmbeddingVector = number[];

export interface KnowledgeChunk {
  text: string;
  /** Empty when the chunk was never embedded. */
  vector: EmbeddingVector;
  [field: string]: unknown;
}

export async function embedTextWith(
  fetchFn: FetchLike,
  text: string,
  settings: { baseUrl: string; model: string },
): Promise<EmbeddingVector> {
  const response = await fetchFn(`${withoutV1(settings.baseUrl)}/api/embed`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ model: settings.model, input: text }),
  });
  if (!response.ok) {
    const body = await response.text().catch(() => '');
    throw new Error(`Embedding 失败 HTTP ${response.status}: ${body.slice(0, 200)}`);
  }
  const reply = (await response.json()) as { embeddings?: unknown } | null;
  const first: unknown = Array.isArray(reply?.embeddings) ? reply.embeddings[0] : undefined;
  if (Array.isArray(first) && Array.isArray(first[0])) return first[0] as EmbeddingVector;
  return Array.isArray(first) ? (first as EmbeddingVector) : [];
}

export function cosineSimilarity(a: readonly number[], b: readonly number[]): number {
  if (a.length !== b.length || a.length === 0) return 0;
  let dot = 0;
  let normA = 0;
  let normB = 0;
  for (let i = 0; i < a.length; i += 1) {
    dot += a[i] * b[i];
    normA += a[i] * a[i];
    normB += b[i] * b[i];
  }
  const divisor = Math.sqrt(normA) * Math.sqrt(normB);
  return divisor === 0 ? 0 : dot / divisor;
}

/** The k chunks most like the query, best first; chunks without a vector never appear. */
export function retrieveTopChunks<C extends KnowledgeChunk>(
  query: readonly number[],
  chunks: readonly C[],
  k = 5,
): C[] {
  if (query.length === 0 || chunks.length === 0) return [];
  return chunks
    .filter((chunk) => Array.isArray(chunk.vector) && chunk.vector.length > 0)
    .map((chunk, index) => ({ chunk, index, score: cosineSimilarity(query, chunk.vector) }))
    .sort((x, y) => y.score - x.score || x.index - y.index)
    .slice(0, k)
    .map((scored) => scored.chunk);
}
