import { describe, expect, it } from 'vitest';
import type { LlmConfig, ProviderConfig } from '../../../store/configStore';
import type { CardCopy, CardImage } from '../frame/cardTables';
import { pictureDataUrlType } from './pictureData';
import {
  artStyle,
  canRestore,
  cardText,
  conversionSource,
  convertedPicture,
  exportFileName,
  illustratedPicture,
  illustrationPrompt,
  imageModelFields,
  imageModelValue,
  newPicture,
  resolveImageService,
  scaledSize,
  uploadRefusal,
  withinPixelBound,
} from './pictureRules';

describe('upload checks', () => {
  const MB = 1024 * 1024;
  it.each([
    ['a JPEG', 'image/jpeg', 1000, null],
    ['a PNG of exactly 12 MB', 'image/png', 12 * MB, null],
    ['a WebP', 'image/webp', 10, null],
    ['a GIF', 'image/gif', 10, '仅支持 JPG、PNG 或 WebP 图片'],
    ['an SVG', 'image/svg+xml', 10, '仅支持 JPG、PNG 或 WebP 图片'],
    ['a file without a type', '', 10, '仅支持 JPG、PNG 或 WebP 图片'],
    ['a 13 MB PNG', 'image/png', 13 * MB, '图片不能超过 12 MB'],
    ['one byte over 12 MB', 'image/jpeg', 12 * MB + 1, '图片不能超过 12 MB'],
    [
      'a 13 MB GIF: the type is checked first',
      'image/gif',
      13 * MB,
      '仅支持 JPG、PNG 或 WebP 图片',
    ],
  ])('%s', (_name, type, size, refusal) => expect(uploadRefusal(type, size)).toBe(refusal));
});

describe('scaling', () => {
  it.each([
    ['a 4000 × 3000 photo', 4000, 3000, 1800, 1350],
    ['a 1000 × 800 picture keeps its size', 1000, 800, 1000, 800],
    ['exactly 1800 on the longer side', 1800, 900, 1800, 900],
    ['a tall picture', 1200, 4800, 450, 1800],
    ['a thin strip keeps at least one pixel', 18000, 3, 1800, 1],
    ['rounding to the nearest pixel', 3601, 1001, 1800, 500],
  ])('%s', (_name, w, h, width, height) => expect(scaledSize(w, h)).toEqual({ width, height }));

  it.each([
    [7000, 7000, true],
    [10000, 5000, true],
    [10000, 5001, false],
    [0, 10, false],
  ])('%i × %i within the pixel bound: %s', (w, h, ok) => expect(withinPixelBound(w, h)).toBe(ok));
});

type Settings = { llmConfig: LlmConfig; providerConfigs: Partial<Record<string, ProviderConfig>> };
const settings = (
  llm: Partial<LlmConfig>,
  providers: Settings['providerConfigs'] = {},
): Settings => ({
  llmConfig: {
    provider: 'ollama',
    baseUrl: 'http://127.0.0.1:11434',
    model: 'gemma3:latest',
    ...llm,
  },
  providerConfigs: providers,
});

describe('resolveImageService', () => {
  it.each<[string, Settings, string, { baseUrl: string; apiKey: string; model: string } | string]>([
    [
      'the provider record: base URL trimmed and one slash dropped, model trimmed',
      settings(
        { imageProvider: 'openai', imageModel: ' gpt-image-1 ' },
        { openai: { baseUrl: ' https://img.example/v1/ ', apiKey: ' sk-1 ' } },
      ),
      'zh',
      { baseUrl: 'https://img.example/v1', apiKey: 'sk-1', model: 'gpt-image-1' },
    ],
    [
      'only one trailing slash is dropped',
      settings(
        { imageProvider: 'custom', imageModel: 'm' },
        { custom: { baseUrl: 'https://a.example//' } },
      ),
      'zh',
      { baseUrl: 'https://a.example/', apiKey: '', model: 'm' },
    ],
    [
      'the active provider without a record uses the settings base URL and key',
      settings({
        provider: 'deepseek',
        baseUrl: 'https://ds.example/',
        apiKey: 'k',
        imageProvider: 'deepseek',
        imageModel: 'm',
      }),
      'zh',
      { baseUrl: 'https://ds.example', apiKey: 'k', model: 'm' },
    ],
    [
      'a record with an empty base URL wins over the active provider’s',
      settings(
        {
          provider: 'openai',
          baseUrl: 'https://active.example',
          imageProvider: 'openai',
          imageModel: 'm',
        },
        { openai: { baseUrl: '' } },
      ),
      'zh',
      '所选服务商 openai 未配置 Base URL',
    ],
    [
      'a record without the key field takes the active provider’s key',
      settings(
        {
          provider: 'openai',
          baseUrl: 'x',
          apiKey: 'active-key',
          imageProvider: 'openai',
          imageModel: 'm',
        },
        { openai: { baseUrl: 'https://own.example' } },
      ),
      'zh',
      { baseUrl: 'https://own.example', apiKey: 'active-key', model: 'm' },
    ],
    [
      'a provider that is neither recorded nor active has no base URL',
      settings({ imageProvider: 'siliconflow', imageModel: 'm' }),
      'en',
      'Provider siliconflow has no Base URL configured',
    ],
    ['no image model', settings({}), 'zh', '请先选择图像模型'],
    [
      'a blank image model',
      settings({ imageProvider: 'openai', imageModel: '  ' }),
      'en',
      'Choose an image model first',
    ],
    ['a model without a provider', settings({ imageModel: 'm' }), 'zh', '请先选择图像模型'],
  ])('%s', (_name, given, lang, expected) => {
    if (typeof expected === 'string')
      expect(() => resolveImageService(given, lang)).toThrow(expected);
    else expect(resolveImageService(given, lang)).toEqual(expected);
  });

  it('never takes the settings dialog’s placeholder addresses', () => {
    expect(() =>
      resolveImageService(settings({ imageProvider: 'openai', imageModel: 'm' }), 'zh'),
    ).toThrow('所选服务商 openai 未配置 Base URL');
  });
});

describe('image-model choice', () => {
  it.each([
    ['openai::gpt-image-1', { imageProvider: 'openai', imageModel: 'gpt-image-1' }],
    ['custom::a::b', { imageProvider: 'custom', imageModel: 'a::b' }],
    ['', { imageProvider: '', imageModel: '' }],
  ])('%s', (value, fields) => expect(imageModelFields(value)).toEqual(fields));

  it('shows the option only when both fields are set', () => {
    const base = settings({}).llmConfig;
    expect(imageModelValue({ ...base, imageProvider: 'custom', imageModel: 'a::b' })).toBe(
      'custom::a::b',
    );
    expect(imageModelValue({ ...base, imageProvider: 'openai', imageModel: '' })).toBe('');
    expect(imageModelValue(base)).toBe('');
  });
});

const copy: CardCopy = {
  title: '番茄工作法',
  subtitle: '',
  sections: [
    { heading: '专注', body: '二十五分钟' },
    { heading: '复盘', body: '记录' },
  ],
  footer: 'f',
};

describe('illustration prompt', () => {
  it('lists the card in Chinese labels, the subtitle only when given', () => {
    expect(cardText(copy)).toBe('标题：番茄工作法\n1. 专注：二十五分钟\n2. 复盘：记录');
    expect(cardText({ ...copy, subtitle: '副' })).toBe(
      '标题：番茄工作法\n副标题：副\n1. 专注：二十五分钟\n2. 复盘：记录',
    );
  });

  it.each([
    [
      'zh',
      /^只根据下面这一张卡片的内容创作配图。.*界面元素。\n\n当前卡片内容：\n标题：番茄工作法\n/s,
    ],
    [
      'en',
      /^Create a high-quality illustration .* or UI elements\.\n\nCard content:\n标题：番茄工作法\n/s,
    ],
    ['fr', /^Create a high-quality illustration/],
  ])('in %s', (lang, pattern) => expect(illustrationPrompt(copy, lang)).toMatch(pattern));
});

const moved: CardImage = {
  src: 'data:image/webp;base64,AAAA',
  originalSrc: 'data:image/webp;base64,AAAA',
  name: 'photo.jpg',
  mode: 'background',
  opacity: 0.5,
  size: 120,
  x: 10,
  y: 80,
};

describe('pictures written by the flows', () => {
  it('an upload resets the placement', () => {
    expect(newPicture('data:image/webp;base64,BBBB', 'b.png')).toEqual({
      src: 'data:image/webp;base64,BBBB',
      originalSrc: 'data:image/webp;base64,BBBB',
      name: 'b.png',
      mode: 'floating',
      opacity: 0.9,
      size: 34,
      x: 72,
      y: 22,
    });
  });

  it('an illustration keeps the previous mode and placement', () => {
    expect(illustratedPicture(moved, 'data:image/png;base64,CCCC', 'a/b')).toEqual({
      ...moved,
      src: 'data:image/png;base64,CCCC',
      originalSrc: 'data:image/png;base64,CCCC',
      name: 'AI-a/b.png',
    });
    expect(illustratedPicture(undefined, 'data:image/png;base64,CCCC', 'T')).toEqual(
      newPicture('data:image/png;base64,CCCC', 'AI-T.png'),
    );
  });

  it('oil after sketch starts again from the original and stacks the names', () => {
    const sketched = convertedPicture(moved, 'data:image/png;base64,SSSS', artStyle('sketch'));
    expect(sketched).toMatchObject({
      src: 'data:image/png;base64,SSSS',
      originalSrc: moved.src,
      name: '铅笔素描-photo.jpg',
    });
    expect(conversionSource(sketched)).toBe(moved.src);
    const oiled = convertedPicture(sketched, 'data:image/png;base64,OOOO', artStyle('oil'));
    expect(oiled).toMatchObject({
      originalSrc: moved.src,
      name: '油画-铅笔素描-photo.jpg',
      mode: 'background',
      x: 10,
    });
    expect(canRestore(oiled)).toBe(true);
    expect(canRestore({ ...oiled, src: moved.src })).toBe(false);
  });

  it('a picture without an original sends and keeps its own source', () => {
    const { originalSrc: _none, ...bare } = moved;
    expect(conversionSource(bare)).toBe(bare.src);
    expect(
      convertedPicture(bare, 'data:image/png;base64,WWWW', artStyle('watercolor')).originalSrc,
    ).toBe(bare.src);
    expect(canRestore(bare)).toBe(false);
  });

  it('an unknown art style is the default sketch', () =>
    expect(artStyle('nope').value).toBe('sketch'));
});

describe('export file names', () => {
  it.each([
    [0, 'a/b:c', 1080, 1440, '01-a-b-c-1080x1440.png'],
    [9, '第十张', 1080, 1440, '10-第十张-1080x1440.png'],
    [99, 'T', 1920, 1080, '100-T-1920x1080.png'],
    [1, '\\/:*?"<>|', 1080, 1080, `02-${'-'.repeat(9)}-1080x1080.png`],
    [2, '（示例）番茄 工作法', 1080, 1350, '03-（示例）番茄 工作法-1080x1350.png'],
  ])('card %i titled %s', (index, title, w, h, name) =>
    expect(exportFileName(index, title, w, h)).toBe(name),
  );
});

describe('picture data URLs', () => {
  it.each([
    ['data:image/png;base64,iVBORw0KGgo=', 'image/png'],
    ['data:image/jpeg;base64,/9j/4AAQ', 'image/jpeg'],
    ['data:IMAGE/WEBP;base64,UklGRg==', 'image/webp'],
    ['data:image/svg+xml;base64,PHN2Zz4=', null],
    ['data:text/html;base64,PGgxPg==', null],
    ['data:image/png,rawtext', null],
    ['data:image/png;base64,', null],
    ['data:image/png;base64,abc', null],
    ['data:image/png;base64,ab"cd', null],
    ['data:image/png;base64,QUJD\nRA==', null],
    ['javascript:alert(1)', null],
    ['https://img.example/a.png', null],
    [42, null],
    [null, null],
  ])('%s', (value, type) => expect(pictureDataUrlType(value)).toBe(type));
});
