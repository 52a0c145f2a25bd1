import { describe, expect, it, vi } from 'vitest';
import type { LlmConfig, ProviderConfig } from '../../../store/configStore';
import type { CardImage } from '../frame/cardTables';
import { createPictures, FRAME_MISSING, type PictureCard, type PictureDeps } from './pictureStore';

const PNG = 'data:image/png;base64,iVBORw0KGgo=';
const WEBP = 'data:image/webp;base64,UklGRg==';

const card = (title: string, image?: CardImage): PictureCard => ({
  copy: { title, subtitle: '', sections: [{ heading: '专注', body: '一件事' }], footer: '' },
  ...(image ? { image } : {}),
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

/** A studio of `cards` with an image model set up, recording what the flows do. */
function fixture(cards: PictureCard[], over: Partial<PictureDeps> = {}) {
  const state = { cards: [...cards], activeCardIndex: 0 };
  const errors: string[] = [];
  const downloads: string[] = [];
  let llmConfig: LlmConfig = {
    provider: 'ollama',
    baseUrl: 'http://127.0.0.1:11434',
    model: 'gemma3:latest',
    imageProvider: 'openai',
    imageModel: 'gpt-image-1',
  };
  const providerConfigs: Partial<Record<string, ProviderConfig>> = {
    openai: { baseUrl: 'https://img.example/v1/', apiKey: 'sk-test' },
  };
  const invoke = vi.fn(
    async (_cmd: string, _args: Record<string, unknown>): Promise<unknown> => PNG,
  );
  const deps: PictureDeps = {
    cards: () => state,
    setCardImage: (index, image) => {
      state.cards = state.cards.map((entry, at) =>
        at === index ? { copy: entry.copy, ...(image ? { image } : {}) } : entry,
      );
    },
    settings: () => ({ llmConfig, providerConfigs }),
    setLlmConfig: (fields) => {
      llmConfig = { ...llmConfig, ...fields };
    },
    lang: () => 'zh',
    showError: (text) => errors.push(text),
    canvas: () => ({ width: 1080, height: 1440 }),
    invoke,
    downscale: async () => WEBP,
    checkServicePicture: async (value) => value as string,
    frameElement: () => ({}) as HTMLElement,
    renderPng: async () => PNG,
    download: (name) => downloads.push(name),
    ...over,
  };
  const pictures = createPictures(deps);
  return { pictures, state, errors, downloads, invoke, deps, config: () => llmConfig };
}

const file = (name = 'photo.jpg') => new File([new Uint8Array([1])], name, { type: 'image/jpeg' });

describe('upload', () => {
  it('replaces a moved background picture with a new floating one', async () => {
    const moved: CardImage = {
      src: PNG,
      mode: 'background',
      opacity: 0.4,
      size: 150,
      x: 10,
      y: 90,
      name: 'old',
    };
    const f = fixture([card('A', moved)]);
    await f.pictures.upload(file('new.jpg'));
    expect(f.state.cards[0].image).toEqual({
      src: WEBP,
      originalSrc: WEBP,
      name: 'new.jpg',
      mode: 'floating',
      opacity: 0.9,
      size: 34,
      x: 72,
      y: 22,
    });
    expect(f.errors).toEqual(['']);
    expect(f.pictures.useStore.getState().uploading).toBe(false);
  });

  it.each([
    [
      'a refused file',
      () => Promise.reject(new Error('仅支持 JPG、PNG 或 WebP 图片')),
      '图片导入失败: 仅支持 JPG、PNG 或 WebP 图片',
    ],
    [
      'a decoding failure of the web view',
      () => Promise.reject(new DOMException('The source image could not be decoded.')),
      '图片导入失败: The source image could not be decoded.',
    ],
  ])('%s shows the import failure and keeps the picture', async (_name, downscale, line) => {
    const old: CardImage = { src: PNG, mode: 'floating', opacity: 1, size: 40 };
    const f = fixture([card('A', old)], { downscale });
    await f.pictures.upload(file());
    expect(f.errors.at(-1)).toBe(line);
    expect(f.state.cards[0].image).toBe(old);
  });

  it('reports a storage write that fails as the flow’s failure', async () => {
    const f = fixture([card('A')], {
      setCardImage: () => {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      },
    });
    await f.pictures.upload(file());
    expect(f.errors.at(-1)).toBe('图片导入失败: The quota has been exceeded.');
  });

  it('goes to the card that was active when it began', async () => {
    const gate = deferred<string>();
    const f = fixture([card('A'), card('B')], { downscale: () => gate.promise });
    const run = f.pictures.upload(file());
    expect(f.pictures.useStore.getState().uploading).toBe(true);
    f.state.activeCardIndex = 1;
    gate.resolve(WEBP);
    await run;
    expect(f.state.cards[0].image?.src).toBe(WEBP);
    expect(f.state.cards[1].image).toBeUndefined();
  });

  it('still writes its picture after the page was left, but drops its message', async () => {
    const gate = deferred<string>();
    const f = fixture([card('A')], { downscale: () => gate.promise });
    f.pictures.open();
    const run = f.pictures.upload(file());
    f.pictures.close();
    f.pictures.open();
    gate.resolve(WEBP);
    await run;
    expect(f.state.cards[0].image?.src).toBe(WEBP);
    expect(f.errors).toEqual(['']);
    expect(f.pictures.useStore.getState().uploading).toBe(false);
  });

  it('does nothing without a card or a file', async () => {
    const f = fixture([]);
    await f.pictures.upload(file());
    const g = fixture([card('A')]);
    await g.pictures.upload(undefined);
    expect([...f.errors, ...g.errors]).toEqual([]);
  });
});

describe('AI illustration', () => {
  it('sends the image service, model and Chinese card text, names the picture after the title', async () => {
    const moved: CardImage = {
      src: WEBP,
      originalSrc: WEBP,
      name: 'x',
      mode: 'background',
      opacity: 0.5,
      size: 120,
      x: 10,
      y: 80,
    };
    const f = fixture([card('a/b', moved)]);
    await f.pictures.illustrate();
    const [cmd, args] = f.invoke.mock.calls[0];
    expect(cmd).toBe('image_generate');
    expect(args).toMatchObject({
      baseUrl: 'https://img.example/v1',
      apiKey: 'sk-test',
      model: 'gpt-image-1',
    });
    expect(Object.keys(args).sort()).toEqual(['apiKey', 'baseUrl', 'model', 'prompt']);
    expect(args.prompt).toMatch(
      /^只根据下面这一张卡片.*\n\n当前卡片内容：\n标题：a\/b\n1\. 专注：一件事$/s,
    );
    expect(f.state.cards[0].image).toEqual({
      ...moved,
      src: PNG,
      originalSrc: PNG,
      name: 'AI-a/b.png',
    });
  });

  it.each([
    [
      'no image model',
      { imageProvider: undefined, imageModel: undefined },
      'AI 配图失败: 请先选择图像模型',
    ],
    [
      'a provider without a base URL',
      { imageProvider: 'deepseek', imageModel: 'm' },
      'AI 配图失败: 所选服务商 deepseek 未配置 Base URL',
    ],
  ])('%s fails before any request', async (_name, fields, line) => {
    const f = fixture([card('A')]);
    f.deps.setLlmConfig(fields as Partial<LlmConfig>);
    await f.pictures.illustrate();
    expect(f.invoke).not.toHaveBeenCalled();
    expect(f.errors.at(-1)).toBe(line);
    expect(f.pictures.useStore.getState().generating).toBe(false);
  });

  it.each([
    [
      'a rejection of the command',
      () => Promise.reject('图像生成模型 HTTP 500 Internal Server Error: boom'),
      'AI 配图失败: 图像生成模型 HTTP 500 Internal Server Error: boom',
    ],
    [
      'the deadline',
      () => Promise.reject('AI 配图超过 120 秒，已停止等待；请稍后重试或切换图像模型'),
      'AI 配图失败: AI 配图超过 120 秒，已停止等待；请稍后重试或切换图像模型',
    ],
  ])('%s is shown as it comes', async (_name, answer, line) => {
    const f = fixture([card('A')]);
    f.invoke.mockImplementation(answer);
    await f.pictures.illustrate();
    expect(f.errors.at(-1)).toBe(line);
    expect(f.state.cards[0].image).toBeUndefined();
  });

  it('keeps no answer that is not a picture', async () => {
    const f = fixture([card('A')], {
      checkServicePicture: () => Promise.reject(new Error('图像服务返回的不是有效图片')),
    });
    await f.pictures.illustrate();
    expect(f.errors.at(-1)).toBe('AI 配图失败: 图像服务返回的不是有效图片');
    expect(f.state.cards[0].image).toBeUndefined();
  });

  it('uses the English prompt in English', async () => {
    const f = fixture([card('A')], { lang: () => 'en' });
    await f.pictures.illustrate();
    expect(f.invoke.mock.calls[0][1].prompt).toMatch(
      /^Create a high-quality illustration.*\n\nCard content:\n标题：A/s,
    );
  });
});

describe('art conversion', () => {
  const original: CardImage = {
    src: WEBP,
    originalSrc: WEBP,
    name: 'first.jpg',
    mode: 'floating',
    opacity: 0.9,
    size: 34,
    x: 72,
    y: 22,
  };

  it('oil after sketch sends the original again; restore shows it and keeps the name', async () => {
    const f = fixture([card('A', original)]);
    f.invoke
      .mockResolvedValueOnce('data:image/png;base64,U0tFVA==')
      .mockResolvedValueOnce('data:image/png;base64,T0lM');
    await f.pictures.convert();
    f.pictures.chooseArtStyle('oil');
    await f.pictures.convert();
    const sent = f.invoke.mock.calls.map(([cmd, args]) => [
      cmd,
      args.imageDataUrl,
      String(args.prompt).slice(0, 40),
    ]);
    expect(sent).toEqual([
      ['image_style_transfer', WEBP, 'Transform this image into a refined penc'],
      ['image_style_transfer', WEBP, 'Transform this image into a richly textu'],
    ]);
    expect(f.state.cards[0].image).toMatchObject({
      src: 'data:image/png;base64,T0lM',
      originalSrc: WEBP,
      name: '油画-铅笔素描-first.jpg',
    });
    f.pictures.restore();
    expect(f.state.cards[0].image).toMatchObject({
      src: WEBP,
      originalSrc: WEBP,
      name: '油画-铅笔素描-first.jpg',
    });
  });

  it('writes back the picture as it was when it began', async () => {
    const gate = deferred<unknown>();
    const f = fixture([card('A', original)]);
    f.invoke.mockImplementation(() => gate.promise);
    const run = f.pictures.convert();
    f.pictures.movePicture(10, 90);
    expect(f.state.cards[0].image).toMatchObject({ x: 10, y: 90 });
    gate.resolve(PNG);
    await run;
    expect(f.state.cards[0].image).toMatchObject({ src: PNG, x: 72, y: 22 });
  });

  it('fails with its own label', async () => {
    const f = fixture([card('A', original)]);
    f.invoke.mockImplementation(() => Promise.reject('图像模型 未返回图片'));
    await f.pictures.convert();
    expect(f.errors.at(-1)).toBe('AI 图片转换失败: 图像模型 未返回图片');
    expect(f.state.cards[0].image).toBe(original);
  });

  it('does nothing for a card without a picture', async () => {
    const f = fixture([card('A')]);
    await f.pictures.convert();
    expect(f.invoke).not.toHaveBeenCalled();
    expect(f.errors).toEqual([]);
  });
});

describe('controls', () => {
  it('change one field of the active picture and remove it', () => {
    const f = fixture([
      card('A', { src: PNG, mode: 'floating', opacity: 0.9, size: 34, x: 72, y: 22 }),
    ]);
    f.pictures.setMode('end');
    f.pictures.editPicture({ size: 60 });
    expect(f.state.cards[0].image).toMatchObject({ mode: 'end', size: 60, y: 22 });
    f.pictures.remove();
    expect(f.state.cards[0].image).toBeUndefined();
  });

  it('store the chosen image model in the settings', () => {
    const f = fixture([]);
    f.pictures.chooseImageModel({ imageProvider: 'custom', imageModel: 'a::b' });
    expect(f.config()).toMatchObject({ imageProvider: 'custom', imageModel: 'a::b' });
  });
});

describe('export', () => {
  it('exports every card in order, each waiting for the one before', async () => {
    const order: string[] = [];
    const gates = [deferred<string>(), deferred<string>(), deferred<string>()];
    const f = fixture([card('a/b:c'), card('二'), card('三')], {
      frameElement: (index) => ({ index }) as unknown as HTMLElement,
      renderPng: (element, width, height) => {
        const index = (element as unknown as { index: number }).index;
        order.push(`render ${index} ${width}x${height}`);
        return gates[index].promise;
      },
    });
    const run = f.pictures.exportAll();
    expect(f.pictures.useStore.getState().exporting).toBe(true);
    await Promise.resolve();
    expect(order).toEqual(['render 0 1080x1440']);
    gates[0].resolve(PNG);
    gates[1].resolve(PNG);
    gates[2].resolve(PNG);
    await run;
    expect(order).toHaveLength(3);
    expect(f.downloads).toEqual([
      '01-a-b-c-1080x1440.png',
      '02-二-1080x1440.png',
      '03-三-1080x1440.png',
    ]);
    expect(f.pictures.useStore.getState().exporting).toBe(false);
  });

  it('exports only the active card for the current one', async () => {
    const f = fixture([card('A'), card('B')]);
    f.state.activeCardIndex = 1;
    await f.pictures.exportCurrent();
    expect(f.downloads).toEqual(['02-B-1080x1440.png']);
  });

  it('stops at the first failure; what was handed over stays downloaded', async () => {
    let calls = 0;
    const f = fixture([card('A'), card('B'), card('C')], {
      renderPng: async () => {
        calls += 1;
        if (calls === 2) throw new Error('canvas is tainted');
        return PNG;
      },
    });
    await f.pictures.exportAll();
    expect(f.downloads).toEqual(['01-A-1080x1440.png']);
    expect(f.errors.at(-1)).toBe('导出失败: canvas is tainted');
  });

  it('says so when a card has no drawn frame', async () => {
    const f = fixture([card('A')], { frameElement: () => undefined });
    await f.pictures.exportCurrent();
    expect(f.errors.at(-1)).toBe(`导出失败: ${FRAME_MISSING}`);
    expect(f.downloads).toEqual([]);
  });

  it('does nothing with an empty set', async () => {
    const f = fixture([]);
    await f.pictures.exportAll();
    expect(f.errors).toEqual([]);
    expect(f.pictures.useStore.getState().exporting).toBe(false);
  });
});

describe('a flow that fails after the studio was left and opened again', () => {
  // Each flow's first call hangs until it is made to fail; the second stays open, so that the
  // new session is busy while the old flow ends.
  const picture: CardImage = { src: PNG, mode: 'floating', opacity: 1, size: 100, x: 50, y: 50 };
  type Gate = () => Promise<string>;
  const flows: {
    name: string;
    flag: 'uploading' | 'generating' | 'converting' | 'exporting';
    over: (gate: Gate) => Partial<PictureDeps>;
    start: (f: ReturnType<typeof fixture>) => Promise<void>;
  }[] = [
    {
      name: 'upload',
      flag: 'uploading',
      over: (gate) => ({ downscale: gate }),
      start: (f) => f.pictures.upload(file()),
    },
    {
      name: 'illustration',
      flag: 'generating',
      over: (gate) => ({ invoke: gate }),
      start: (f) => f.pictures.illustrate(),
    },
    {
      name: 'art conversion',
      flag: 'converting',
      over: (gate) => ({ invoke: gate }),
      start: (f) => f.pictures.convert(),
    },
    {
      name: 'export',
      flag: 'exporting',
      over: (gate) => ({ renderPng: gate }),
      start: (f) => f.pictures.exportCurrent(),
    },
  ];

  it.each(flows)(
    '$name leaves the new session’s message and busy state alone',
    async ({ flag, over, start }) => {
      const late = deferred<string>();
      const current = deferred<string>();
      const gates = [late, current];
      const f = fixture(
        [card('A', picture)],
        over(() => gates.shift()!.promise),
      );
      f.pictures.open();
      const old = start(f);
      f.pictures.close();
      f.pictures.open();
      const running = start(f);
      expect(f.pictures.useStore.getState()[flag]).toBe(true);

      late.reject(new Error('service gone'));
      await old;
      expect(f.pictures.useStore.getState()[flag]).toBe(true);
      expect(f.errors).toEqual(['', '']);

      current.resolve(PNG);
      await running;
      expect(f.pictures.useStore.getState()[flag]).toBe(false);
    },
  );
});
