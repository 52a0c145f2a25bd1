// The messages of the picture checks and of reading a picked picture, in both languages.
import { useLangStore, type Lang } from '../../../i18n/langStore';

export interface ImageTexts {
  /** `type` is the file's type, empty when the file declares none. */
  unsupportedType: (type: string) => string;
  emptyFile: string;
  /** `size` is already formatted; `limitMb` is a whole number. */
  fileTooLarge: (size: string, limitMb: number) => string;
  undecodable: string;
  unknownDimensions: string;
  sideTooLong: (width: number, height: number, maxSide: number) => string;
  tooManyPixels: (width: number, height: number) => string;
  gifTooLarge: (size: string) => string;
  readFailed: string;
  noDrawingContext: string;
  // The local image database; its own error's text is shown where it gives one.
  storeUnavailable: string;
  saveFailed: string;
  loadFailed: string;
  missingImage: (id: string) => string;
}

export const zhImageTexts: ImageTexts = {
  unsupportedType: (type) => `不支持 ${type || '未知'} 格式，仅支持 PNG、JPEG、GIF 和 WebP`,
  emptyFile: '图片文件为空',
  fileTooLarge: (size, limitMb) => `图片大小为 ${size}，不能超过 ${limitMb} MB`,
  undecodable: '图片无法解码，文件格式可能不正确或文件已损坏',
  unknownDimensions: '无法识别图片尺寸，文件可能已损坏',
  sideTooLong: (width, height, maxSide) =>
    `图片尺寸为 ${width}×${height}px，单边不能超过 ${maxSide}px`,
  tooManyPixels: (width, height) => `图片尺寸为 ${width}×${height}px，总像素不能超过 4000 万`,
  gifTooLarge: (size) => `GIF 动图大小为 ${size}，不能超过 2 MB`,
  readFailed: '读取图片失败',
  noDrawingContext: '无法处理图片',
  storeUnavailable: '无法打开本地图片存储',
  saveFailed: '保存本地图片失败',
  loadFailed: '读取本地图片失败',
  missingImage: (id) => `找不到本地图片：${id}`,
};

export const enImageTexts: ImageTexts = {
  unsupportedType: (type) =>
    `The ${type || 'unknown'} format is not supported; only PNG, JPEG, GIF and WebP are`,
  emptyFile: 'The image file is empty',
  fileTooLarge: (size, limitMb) => `The image is ${size}; it may be at most ${limitMb} MB`,
  undecodable: 'The image cannot be decoded; the file may have a wrong format or be damaged',
  unknownDimensions: 'The image size cannot be read; the file may be damaged',
  sideTooLong: (width, height, maxSide) =>
    `The image is ${width}×${height}px; neither side may exceed ${maxSide}px`,
  tooManyPixels: (width, height) =>
    `The image is ${width}×${height}px; it may have at most 40 million pixels`,
  gifTooLarge: (size) => `The animated GIF is ${size}; it may be at most 2 MB`,
  readFailed: 'Failed to read the image',
  noDrawingContext: 'The image cannot be processed',
  storeUnavailable: 'The local image store cannot be opened',
  saveFailed: 'Failed to save the local image',
  loadFailed: 'Failed to read the local image',
  missingImage: (id) => `Local image not found: ${id}`,
};

/** Chinese for "zh", English for any other language, as the page's own dictionary. */
export function imageTextsFor(lang: Lang): ImageTexts {
  return lang === 'zh' ? zhImageTexts : enImageTexts;
}

/** The texts of the interface language now, for a failure found outside a render. */
export const currentImageTexts = (): ImageTexts => imageTextsFor(useLangStore.getState().lang);
