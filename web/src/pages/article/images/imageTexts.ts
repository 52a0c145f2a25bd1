// The messages of the picture checks and of reading a picked picture: Chinese in both interface
// languages, after the page's own prefix in the interface language.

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

export const imageTexts: ImageTexts = {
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
