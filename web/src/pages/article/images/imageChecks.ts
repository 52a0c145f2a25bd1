// Checks and sizes of picked article images.
import { imageTexts as texts } from './imageTexts';

export const ACCEPTED_IMAGE_TYPES = ['image/png', 'image/jpeg', 'image/gif', 'image/webp'];
export const ARTICLE_IMAGE_SIZE_LIMIT = 8 * 1024 * 1024;
export const GIF_SIZE_LIMIT = 2 * 1024 * 1024;
export const MAX_IMAGE_SIDE = 8192;
export const MAX_IMAGE_PIXELS = 40_000_000;
export const MAX_STORED_SIDE = 1920;
export const JPEG_QUALITY = 0.88;

const MIB = 1024 * 1024;

/** "1 KB" below 1 MiB (KiB rounded up), else "8.5 MB" (one decimal). */
export function formatFileSize(bytes: number): string {
  if (bytes < MIB) return `${Math.ceil(bytes / 1024)} KB`;
  return `${(bytes / MIB).toFixed(1)} MB`;
}

/** The file checks before decoding, in order: type, empty, size limit. */
export function checkPickedFile(type: string, size: number, limit: number): void {
  if (!ACCEPTED_IMAGE_TYPES.includes(type)) throw new Error(texts.unsupportedType(type));
  if (size === 0) throw new Error(texts.emptyFile);
  if (size > limit) {
    throw new Error(texts.fileTooLarge(formatFileSize(size), Math.round(limit / MIB)));
  }
}

export function checkImageDimensions(width: number, height: number): void {
  if (!(width >= 1) || !(height >= 1)) throw new Error(texts.unknownDimensions);
  if (width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE) {
    throw new Error(texts.sideTooLong(width, height, MAX_IMAGE_SIDE));
  }
  if (width * height > MAX_IMAGE_PIXELS) throw new Error(texts.tooManyPixels(width, height));
}

export function checkGifSize(size: number): void {
  if (size > GIF_SIZE_LIMIT) throw new Error(texts.gifTooLarge(formatFileSize(size)));
}

/** The stored size: the longer side at most 1920 px, never enlarged, each side at least 1. */
export function storedImageSize(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(1, MAX_STORED_SIDE / Math.max(width, height));
  return {
    width: Math.max(1, Math.round(width * scale)),
    height: Math.max(1, Math.round(height * scale)),
  };
}

/** The alternative text for a picked file: its name less the extension and Markdown brackets. */
export function pickedImageName(fileName: string): string {
  const name = fileName
    .replace(/\.[^.]+$/, '')
    .replace(/[[\]()]/g, '')
    .trim();
  return name || '图片';
}
