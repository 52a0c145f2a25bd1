// The rules of card pictures without any drawing: the upload checks and scaling, the image
// service a request goes to, the illustration prompt, the art styles, the pictures each flow
// writes, and the names of exported PNG files.
import type { LlmConfig, ProviderConfig } from '../../../store/configStore';
import type { CardCopy, CardImage } from '../frame/cardTables';
import { pictureTexts } from './pictureTexts';

export const UPLOAD_TYPES = ['image/jpeg', 'image/png', 'image/webp'] as const;
export const UPLOAD_ACCEPT = UPLOAD_TYPES.join(',');
export const MAX_UPLOAD_BYTES = 12 * 1024 * 1024;
export const MAX_SIDE = 1800;
/** Beyond this many pixels a picture is refused before it is decoded. */
export const MAX_PIXELS = 50_000_000;
export const ENCODE_QUALITY = 0.86;

export const UNSUPPORTED_TYPE = '仅支持 JPG、PNG 或 WebP 图片';
export const TOO_LARGE = '图片不能超过 12 MB';
export const NO_CANVAS = '无法处理该图片';
export const TOO_MANY_PIXELS = '图片像素超过 5000 万，无法处理';
export const UNREADABLE_IMAGE = '无法读取该图片';
export const BAD_SERVICE_IMAGE = '图像服务返回的不是有效图片';

/** Why a chosen file cannot be taken, before it is read; null when it can. */
export function uploadRefusal(type: string, size: number): string | null {
  if (!(UPLOAD_TYPES as readonly string[]).includes(type)) return UNSUPPORTED_TYPE;
  if (size > MAX_UPLOAD_BYTES) return TOO_LARGE;
  return null;
}

/** The size a picture is drawn at: at most MAX_SIDE on its longer side, never enlarged. */
export function scaledSize(width: number, height: number): { width: number; height: number } {
  const factor = Math.min(1, MAX_SIDE / Math.max(width, height));
  return {
    width: Math.max(1, Math.round(width * factor)),
    height: Math.max(1, Math.round(height * factor)),
  };
}

/** Whether a decoded size stays within the pixel bound. */
export function withinPixelBound(width: number, height: number): boolean {
  return width > 0 && height > 0 && width * height <= MAX_PIXELS;
}

// ---- Image service ----

export interface ImageService {
  baseUrl: string;
  apiKey: string;
  model: string;
}

type Settings = { llmConfig: LlmConfig; providerConfigs: Partial<Record<string, ProviderConfig>> };

/** A failure whose text is shown after the flow's label as it stands. */
export class PictureError extends Error {}

/** The provider's field: its own record's when the record has it, else the active provider's. */
function providerField(settings: Settings, provider: string, field: 'baseUrl' | 'apiKey'): string {
  const record = settings.providerConfigs[provider];
  let value: unknown;
  if (record && Object.prototype.hasOwnProperty.call(record, field)) value = record[field];
  else if (settings.llmConfig.provider === provider) value = settings.llmConfig[field];
  return typeof value === 'string' ? value.trim() : '';
}

/** Where an image command goes, from the chosen image model of the settings. */
export function resolveImageService(settings: Settings, lang: string): ImageService {
  const t = pictureTexts(lang);
  const provider = settings.llmConfig.imageProvider ?? '';
  const model = (settings.llmConfig.imageModel ?? '').trim();
  if (provider === '' || model === '') throw new PictureError(t.imageModelRequired);
  let baseUrl = providerField(settings, provider, 'baseUrl');
  if (baseUrl.endsWith('/')) baseUrl = baseUrl.slice(0, -1);
  const apiKey = providerField(settings, provider, 'apiKey');
  if (baseUrl === '') throw new PictureError(t.baseUrlRequired(provider));
  return { baseUrl, apiKey, model };
}

/** The image-model option shown for the settings: provider "::" model, or empty. */
export function imageModelValue(llmConfig: LlmConfig): string {
  const { imageProvider, imageModel } = llmConfig;
  return imageProvider && imageModel ? `${imageProvider}::${imageModel}` : '';
}

/** The settings fields of a chosen option (the empty option clears both). */
export function imageModelFields(value: string): { imageProvider: string; imageModel: string } {
  const at = value.indexOf('::');
  if (at === -1) return { imageProvider: value, imageModel: '' };
  return { imageProvider: value.slice(0, at), imageModel: value.slice(at + 2) };
}

// ---- Prompts ----

/** The card's text in Chinese labels, whatever the interface language. */
export function cardText(copy: CardCopy): string {
  const lines = [`标题：${copy.title}`];
  if (copy.subtitle !== '') lines.push(`副标题：${copy.subtitle}`);
  copy.sections.forEach((section, at) => {
    lines.push(`${at + 1}. ${section.heading}：${section.body}`);
  });
  return lines.join('\n');
}

const ILLUSTRATION_ZH =
  '只根据下面这一张卡片的内容创作配图。提炼其核心主题，生成构图简洁、有视觉焦点的高质量画面；不要参考其他卡片，不虚构人物、品牌或数据。画面中不要出现文字、字母、数字、水印、边框或界面元素。';
const ILLUSTRATION_EN =
  'Create a high-quality illustration for the following social media information card. Use a clear subject, concise composition, and strong visual focus. Represent the meaning accurately without inventing people, brands, or data. Do not include text, letters, numbers, watermarks, borders, or UI elements.';

export function illustrationPrompt(copy: CardCopy, lang: string): string {
  return lang === 'zh'
    ? `${ILLUSTRATION_ZH}\n\n当前卡片内容：\n${cardText(copy)}`
    : `${ILLUSTRATION_EN}\n\nCard content:\n${cardText(copy)}`;
}

export interface ArtStyle {
  value: string;
  label: string;
  prompt: string;
}

export const artStyles: readonly ArtStyle[] = [
  {
    value: 'sketch',
    label: '铅笔素描',
    prompt:
      'Transform this image into a refined pencil sketch with clear contours, natural graphite shading, and preserved composition. Do not add text.',
  },
  {
    value: 'oil',
    label: '油画',
    prompt:
      'Transform this image into a richly textured oil painting with visible brushwork, balanced colors, and preserved composition. Do not add text.',
  },
  {
    value: 'watercolor',
    label: '水彩画',
    prompt:
      'Transform this image into an elegant watercolor painting with translucent pigments, soft edges, paper texture, and preserved composition. Do not add text.',
  },
];

export const DEFAULT_ART_STYLE = 'sketch';

export function artStyle(value: string): ArtStyle {
  return artStyles.find((style) => style.value === value) ?? artStyles[0];
}

// ---- The pictures each flow writes ----

const PLACEMENT = { mode: 'floating', opacity: 0.9, size: 34, x: 72, y: 22 } as const;

/** A picture that is new to its card: the placement defaults. */
export function newPicture(src: string, name: string): CardImage {
  return { src, originalSrc: src, name, ...PLACEMENT };
}

/** A generated picture: the previous picture's mode and placement when there was one. */
export function illustratedPicture(
  previous: CardImage | undefined,
  src: string,
  title: string,
): CardImage {
  const name = `AI-${title}.png`;
  if (!previous) return newPicture(src, name);
  const picture: CardImage = {
    src,
    originalSrc: src,
    name,
    mode: previous.mode,
    opacity: previous.opacity,
    size: previous.size,
  };
  if (previous.x !== undefined) picture.x = previous.x;
  if (previous.y !== undefined) picture.y = previous.y;
  return picture;
}

/** The source a conversion sends: always the unconverted picture. */
export function conversionSource(picture: CardImage): string {
  return picture.originalSrc ?? picture.src;
}

/** The noted picture with the converted image, its original kept. */
export function convertedPicture(noted: CardImage, src: string, style: ArtStyle): CardImage {
  return {
    ...noted,
    src,
    originalSrc: noted.originalSrc ?? noted.src,
    name: `${style.label}-${noted.name ?? ''}`,
  };
}

export function canRestore(picture: CardImage): boolean {
  return picture.originalSrc !== undefined && picture.originalSrc !== picture.src;
}

// ---- Export ----

const UNSAFE_IN_NAME = /[\\/:*?"<>|]/g;

/** 01-Title-1080x1440.png: the position from 1, the title made safe, the canvas size. */
export function exportFileName(
  index: number,
  title: string,
  width: number,
  height: number,
): string {
  const position = String(index + 1).padStart(2, '0');
  return `${position}-${title.replace(UNSAFE_IN_NAME, '-')}-${width}x${height}.png`;
}
