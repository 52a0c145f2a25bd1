// Texts of the card pictures and the PNG export, in the studio's two languages (Chinese only
// for "zh", English otherwise).
import type { Lang } from '../../../i18n/langStore';

const zh = {
  cardImage: '当前卡片图片',
  imageModel: '图像模型',
  chooseModel: '选择已配置的模型',
  uploadImage: '上传本地图片',
  replaceImage: '更换图片',
  processing: '处理中...',
  aiIllustration: 'AI 配图',
  generatingImage: 'AI 配图中...',
  imageApiHint: '可与文本模型不同；所选服务需支持图像生成，风格转换还需支持图生图。',
  displayMode: '显示模式',
  aiArt: 'AI 艺术转换',
  artStyle: '艺术风格',
  convert: '转换当前图片',
  converting: 'AI 转换中...',
  restore: '恢复原图',
  opacity: '透明度',
  imageWidth: '图片宽度',
  horizontal: '水平位置',
  vertical: '垂直位置',
  topSpace: '上方间距',
  dragHint: '也可直接拖动画布中的图片',
  remove: '移除图片',
  exportCurrent: '导出当前 PNG',
  exportAll: (count: number) => `导出全部 ${count} 张`,
  exporting: '导出中...',
  importFailed: '图片导入失败',
  imageModelRequired: '请先选择图像模型',
  baseUrlRequired: (provider: string) => `所选服务商 ${provider} 未配置 Base URL`,
  illustrationFailed: 'AI 配图失败',
  transformFailed: 'AI 图片转换失败',
  exportFailed: '导出失败',
};

export type PictureTexts = typeof zh;

const en: PictureTexts = {
  cardImage: 'Current card image',
  imageModel: 'Image model',
  chooseModel: 'Choose a configured model',
  uploadImage: 'Upload image',
  replaceImage: 'Replace image',
  processing: 'Processing...',
  aiIllustration: 'AI illustration',
  generatingImage: 'Generating image...',
  imageApiHint:
    'May differ from the text model; the provider must support image generation and image-to-image for art conversion.',
  displayMode: 'Display mode',
  aiArt: 'AI art conversion',
  artStyle: 'Art style',
  convert: 'Convert image',
  converting: 'Converting...',
  restore: 'Restore original',
  opacity: 'Opacity',
  imageWidth: 'Image width',
  horizontal: 'Horizontal position',
  vertical: 'Vertical position',
  topSpace: 'Top spacing',
  dragHint: 'You can also drag the image directly on the canvas',
  remove: 'Remove image',
  exportCurrent: 'Export current PNG',
  exportAll: (count: number) => `Export all ${count}`,
  exporting: 'Exporting...',
  importFailed: 'Image import failed',
  imageModelRequired: 'Choose an image model first',
  baseUrlRequired: (provider: string) => `Provider ${provider} has no Base URL configured`,
  illustrationFailed: 'AI illustration failed',
  transformFailed: 'AI image conversion failed',
  exportFailed: 'Export failed',
};

export function pictureTexts(lang: Lang): PictureTexts {
  return lang === 'zh' ? zh : en;
}
