import { isDesktop } from '../../../bridge/commands';
import { declaredFileSize } from '../../../services/imageHeader';
import {
  ACCEPTED_IMAGE_TYPES,
  ARTICLE_IMAGE_SIZE_LIMIT,
  JPEG_QUALITY,
  checkGifSize,
  checkImageDimensions,
  checkPickedFile,
  pickedImageName,
  storedImageSize,
} from './imageChecks';
import { imageTexts as texts } from './imageTexts';

export interface PickedImage {
  name: string;
  dataUrl: string;
}

function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(new Error(texts.readFailed));
    reader.readAsDataURL(file);
  });
}

/**
 * The data URL to store for a picked file: GIFs unchanged, others as JPEG of at most 1920 px.
 * The size the file declares is checked before the file is decoded; a file whose size cannot
 * be read is not decoded at all.
 */
export async function prepareArticleImage(file: File): Promise<string> {
  const declared = await declaredFileSize(file).catch(() => {
    throw new Error(texts.readFailed);
  });
  if (!declared) throw new Error(texts.undecodable);
  checkImageDimensions(declared.width, declared.height);
  let bitmap: ImageBitmap;
  try {
    bitmap = await createImageBitmap(file);
  } catch {
    // Only the decoding is tried: whatever the browser rejects with, the file is no picture.
    throw new Error(texts.undecodable);
  }
  try {
    checkImageDimensions(bitmap.width, bitmap.height);
    if (file.type === 'image/gif') {
      checkGifSize(file.size);
      return await readAsDataUrl(file);
    }
    const size = storedImageSize(bitmap.width, bitmap.height);
    const canvas = document.createElement('canvas');
    canvas.width = size.width;
    canvas.height = size.height;
    const context = canvas.getContext('2d');
    if (!context) throw new Error(texts.noDrawingContext);
    context.fillStyle = '#fff';
    context.fillRect(0, 0, size.width, size.height);
    context.drawImage(bitmap, 0, 0, size.width, size.height);
    return canvas.toDataURL('image/jpeg', JPEG_QUALITY);
  } finally {
    bitmap.close();
  }
}

/** Opens a file chooser for one image; resolves with nothing when the user picks none. */
export function chooseImageFile(): Promise<{ file: File | null; input: HTMLInputElement }> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = ACCEPTED_IMAGE_TYPES.join(',');
    input.style.display = 'none';
    let settled = false;
    const finish = (file: File | null) => {
      if (settled) return;
      settled = true;
      window.removeEventListener('focus', onFocusBack);
      resolve({ file, input });
    };
    // The desktop web view fires the input's cancel event when its chooser is dismissed. A
    // browser may not: there the window regains the focus when the chooser closes, and a
    // choice arrives as a change event shortly after that.
    const onFocusBack = () => window.setTimeout(() => finish(input.files?.[0] ?? null), 1000);
    input.addEventListener('change', () => finish(input.files?.[0] ?? null));
    input.addEventListener('cancel', () => finish(null));
    document.body.appendChild(input);
    if (!isDesktop()) window.addEventListener('focus', onFocusBack);
    input.click();
  });
}

/** Lets the user pick one image, checks it and prepares it; null when nothing was picked. */
export async function pickArticleImage(
  sizeLimit: number = ARTICLE_IMAGE_SIZE_LIMIT,
): Promise<PickedImage | null> {
  const { file, input } = await chooseImageFile();
  try {
    if (!file) return null;
    checkPickedFile(file.type, file.size, sizeLimit);
    const dataUrl = await prepareArticleImage(file);
    return { name: pickedImageName(file.name), dataUrl };
  } catch (error) {
    if (error instanceof Error && error.message) throw error;
    throw new Error(texts.readFailed);
  } finally {
    input.remove();
  }
}
