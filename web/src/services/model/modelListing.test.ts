import { describe, expect, it } from 'vitest';
import { serviceAddresses } from '../serviceAddresses';
import { createTokenCache } from './copilotToken';
import { cosineSimilarity, embedTextWith, retrieveTopChunks } from './embedding';
import { COPILOT_SUPPLEMENT, listProviderModelsWith } from './modelListing';
import { jsonResponse, scriptedFetch, type FetchRoute } from './testKit';

function lister(route: FetchRoute) {
  const { fetch, calls } = scriptedFetch(route);
  const list = (provider: string, baseUrl?: string, apiKey?: string) =>
    listProviderModelsWith(
      { fetch, tokenCache: createTokenCache(), now: () => 0 },
      provider,
      baseUrl,
      apiKey,
    );
  return { list, calls };
}

const OPENAI_BUILT_IN = ['gpt-4o', 'gpt-4o-mini', 'gpt-4.1', 'gpt-4.1-mini', 'o4-mini', 'o3-mini'];

describe('listProviderModels', () => {
  it.each([
    // provider, base, key, reply, asked address, bearer, answer
    [
      'ollama',
      '',
      undefined,
      jsonResponse({ models: [{ name: 'gemma3:latest' }, { name: 'qwen' }] }),
      'http://localhost:11434/api/tags',
      undefined,
      ['gemma3:latest', 'qwen'],
    ],
    [
      'ollama',
      'http://127.0.0.1:9/v1/',
      undefined,
      jsonResponse({}),
      'http://127.0.0.1:9/api/tags',
      undefined,
      [],
    ],
    [
      'openai',
      'https://a.test/v1/',
      'sk',
      jsonResponse({ data: [{ id: 'm1' }, { id: '' }, { id: 'm2' }] }),
      'https://a.test/v1/models',
      'Bearer sk',
      ['m1', 'm2'],
    ],
    [
      'openai',
      'https://a.test',
      'sk',
      jsonResponse({ data: [{ id: 'm1' }] }),
      'https://a.test/v1/models',
      'Bearer sk',
      ['m1'],
    ],
    [
      'openai',
      'https://a.test/v1',
      'sk',
      jsonResponse({ data: [] }),
      'https://a.test/v1/models',
      'Bearer sk',
      OPENAI_BUILT_IN,
    ],
    [
      'openai',
      'https://a.test/v1',
      'sk',
      jsonResponse({}, 401),
      'https://a.test/v1/models',
      'Bearer sk',
      OPENAI_BUILT_IN,
    ],
    [
      'openai',
      'https://a.test/v1',
      'sk',
      new Response('not json'),
      'https://a.test/v1/models',
      'Bearer sk',
      OPENAI_BUILT_IN,
    ],
    [
      'custom',
      'http://127.0.0.1:9///',
      undefined,
      jsonResponse({ data: [{ id: 'local' }] }),
      'http://127.0.0.1:9/v1/models',
      undefined,
      ['local'],
    ],
    [
      'siliconflow',
      'https://ignored.test/v1',
      'sf',
      jsonResponse({ data: [{ id: 'Qwen/Qwen3' }] }),
      `${serviceAddresses.siliconflowApiBase}/v1/models`,
      'Bearer sf',
      ['Qwen/Qwen3'],
    ],
  ])('%s at "%s" with key %s', async (provider, base, key, reply, address, bearer, answer) => {
    const { list, calls } = lister(() => reply);
    expect(await list(provider, base, key)).toEqual(answer);
    expect(calls.map((c) => c.url)).toEqual([address]);
    expect(calls[0].method).toBe('GET');
    expect(calls[0].headers.authorization).toBe(bearer);
  });

  it.each([
    ['openai without a key', 'openai', 'https://a.test/v1', undefined, OPENAI_BUILT_IN],
    ['openai without a base', 'openai', '', 'sk', OPENAI_BUILT_IN],
    ['siliconflow without a key', 'siliconflow', 'https://s.test/v1', '', []],
    ['an unknown provider', 'nope', '', '', []],
  ])('asks nothing for %s', async (_name, provider, base, key, answer) => {
    const { list, calls } = lister(() => jsonResponse({ data: [{ id: 'x' }] }));
    expect(await list(provider, base, key)).toEqual(answer);
    expect(calls).toEqual([]);
  });

  it.each([
    ['ollama', 'http://127.0.0.1:9', 'HTTP 500'],
    ['siliconflow', '', 'HTTP 403'],
  ])('%s fails with the status', async (provider, base, message) => {
    const { list } = lister(() => jsonResponse({}, Number(message.slice(5))));
    await expect(list(provider, base, 'k')).rejects.toThrow(message);
  });

  it('copilot: exchanged token, names cut from model paths without repeats, then the supplement', async () => {
    const { list, calls } = lister((call) =>
      call.url.endsWith('/copilot_internal/v2/token')
        ? jsonResponse({ token: 'tid', expires_at: 9e15 })
        : jsonResponse({
            data: [
              { id: 'gpt-4o' },
              { name: 'azureml://registries/x/models/Phi-9/versions/2' },
              { id: 'custom-one' },
              { id: 'custom-one' },
            ],
          }),
    );
    const names = await list('copilot', '', 'gho_k');
    expect(names).toEqual([
      'gpt-4o',
      'Phi-9',
      'custom-one',
      ...COPILOT_SUPPLEMENT.filter((n) => n !== 'gpt-4o'),
    ]);
    expect(calls[1]).toMatchObject({
      url: `${serviceAddresses.copilotApiBase}/models`,
      headers: { authorization: 'Bearer tid' },
    });
  });

  it.each([
    ['a list reply', () => jsonResponse([{ id: 'a' }]), ['a', ...COPILOT_SUPPLEMENT]],
    ['a status outside 2xx', () => jsonResponse({}, 401), [...COPILOT_SUPPLEMENT]],
  ])('copilot with %s', async (_name, route, answer) => {
    const { list, calls } = lister(route as FetchRoute);
    expect(await list('copilot', undefined, 'ghp_pat')).toEqual(answer);
    expect(calls[0].headers.authorization).toBe('Bearer ghp_pat');
  });

  it('copilot fails on a 2xx reply that is not JSON and on a failed request', async () => {
    await expect(lister(() => new Response('<html>')).list('copilot', '', 'k')).rejects.toThrow();
    await expect(
      lister(() => Promise.reject(new TypeError('Failed to fetch'))).list('copilot', '', 'k'),
    ).rejects.toThrow('Failed to fetch');
  });
});

describe('embedText', () => {
  it.each([
    ['a nested list', { embeddings: [[[0.1, 0.2]]] }, [0.1, 0.2]],
    ['a flat list', { embeddings: [[0.3, 0.4]] }, [0.3, 0.4]],
    ['no embeddings', {}, []],
  ])('answers %s', async (_name, reply, vector) => {
    const { fetch, calls } = scriptedFetch(() => jsonResponse(reply));
    expect(
      await embedTextWith(fetch, '文本', { baseUrl: 'http://127.0.0.1:11434/v1', model: 'bge-m3' }),
    ).toEqual(vector);
    expect(calls).toEqual([
      {
        url: 'http://127.0.0.1:11434/api/embed',
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: { model: 'bge-m3', input: '文本' },
      },
    ]);
  });

  it('fails with the status and the first 200 code units of the body', async () => {
    const { fetch } = scriptedFetch(() => new Response('x'.repeat(250), { status: 404 }));
    await expect(
      embedTextWith(fetch, 't', { baseUrl: 'http://127.0.0.1:1', model: 'm' }),
    ).rejects.toThrow(`Embedding 失败 HTTP 404: ${'x'.repeat(200)}`);
  });
});

describe('similarity ranking', () => {
  it.each([
    ['the same direction', [1, 2], [2, 4], 1],
    ['opposite directions', [1, 0], [-1, 0], -1],
    ['different lengths', [1, 2], [1, 2, 3], 0],
    ['a zero vector', [0, 0], [1, 1], 0],
    ['empty vectors', [], [], 0],
  ])('cosineSimilarity of %s', (_name, a, b, expected) => {
    expect(cosineSimilarity(a, b)).toBeCloseTo(expected, 12);
  });

  it('ranks embedded chunks best first, keeps ties in order and leaves out chunks without a vector', () => {
    const chunks = [
      { text: 'far', vector: [0, 1] },
      { text: 'none', vector: [] },
      { text: 'near', vector: [1, 0.1] },
      { text: 'tie-a', vector: [1, 1] },
      { text: 'tie-b', vector: [2, 2] },
    ];
    expect(retrieveTopChunks([1, 0], chunks).map((c) => c.text)).toEqual([
      'near',
      'tie-a',
      'tie-b',
      'far',
    ]);
    expect(retrieveTopChunks([1, 0], chunks, 2).map((c) => c.text)).toEqual(['near', 'tie-a']);
    expect(retrieveTopChunks([], chunks)).toEqual([]);
    expect(retrieveTopChunks([1, 0], [])).toEqual([]);
  });
});
