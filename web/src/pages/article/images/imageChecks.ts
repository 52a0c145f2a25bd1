// Checks and sizes of picked article images. Messages are Chinese in both languages.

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
  if (!ACCEPTED_IMAGE_TYPES.includes(type)) {
    throw new Error(`不支持 ${type || '未知'} 格式，仅支持 PNG、JPEG、GIF 和 WebP`);
  }
  if (size === 0) throw new Error('图片文件为空');
  if (size > limit) {
    throw new Error(`图片大小为 ${formatFileSize(size)}，不能超过 ${Math.round(limit / MIB)} MB`);
  }
}

export function checkImageDimensions(width: number, height: number): void {
  if (!(width >= 1) || !(height >= 1)) throw new Error('无法识别图片尺寸，文件可能已损坏');
  if (width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE) {
    throw new Error(`图片尺寸为 ${width}×${height}px，单边不能超过 ${MAX_IMAGE_SIDE}px`);
  }
  if (width * height > MAX_IMAGE_PIXELS) {
    throw new Error(`图片尺寸为 ${width}×${height}px，总像素不能超过 4000 万`);
  }
}

export function checkGifSize(size: number): void {
  if (size > GIF_SIZE_LIMIT) {
    throw new Error(`GIF 动图大小为 ${formatFileSize(size)}，不能超过 2 MB`);
  }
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
