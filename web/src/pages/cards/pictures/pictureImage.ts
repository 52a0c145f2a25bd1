// The web view's side of card pictures: an uploaded file checked, decoded, scaled and encoded;
// a picture from the image service decoded once before it is kept.
import { declaredFileSize } from '../../../services/imageHeader';
import { pictureDataUrlType } from './pictureData';
import {
  BAD_SERVICE_IMAGE,
  ENCODE_QUALITY,
  NO_CANVAS,
  PictureError,
  TOO_MANY_PIXELS,
  UNREADABLE_IMAGE,
  scaledSize,
  uploadRefusal,
  withinPixelBound,
} from './pictureRules';

function hasTransparency(
  context: CanvasRenderingContext2D,
  width: number,
  height: number,
): boolean {
  const pixels = context.getImageData(0, 0, width, height).data;
  for (let at = 3; at < pixels.length; at += 4) if (pixels[at] !== 255) return true;
  return false;
}

/**
 * The canvas as WebP at the upload quality. A web view that does not encode WebP answers
 * PNG instead; the nearest it has then is JPEG at the same quality, or PNG for a picture with
 * transparent pixels, which JPEG would turn black.
 */
export function encodePicture(
  canvas: HTMLCanvasElement,
  context: CanvasRenderingContext2D,
): string {
  const webp = canvas.toDataURL('image/webp', ENCODE_QUALITY);
  if (webp.startsWith('data:image/webp')) return webp;
  if (hasTransparency(context, canvas.width, canvas.height)) return canvas.toDataURL('image/png');
  return canvas.toDataURL('image/jpeg', ENCODE_QUALITY);
}

/** An uploaded picture as a data URL: checked, at most 1800 px on its longer side. */
export async function downscaleCardImage(file: File): Promise<string> {
  const refusal = uploadRefusal(file.type, file.size);
  if (refusal) throw new PictureError(refusal);
  // A file whose size cannot be read from it is not decoded at all.
  const declared = await declaredFileSize(file);
  if (!declared) throw new PictureError(UNREADABLE_IMAGE);
  if (!withinPixelBound(declared.width, declared.height)) throw new PictureError(TOO_MANY_PIXELS);
  const bitmap = await createImageBitmap(file);
  try {
    if (!withinPixelBound(bitmap.width, bitmap.height)) throw new PictureError(TOO_MANY_PIXELS);
    const target = scaledSize(bitmap.width, bitmap.height);
    const canvas = document.createElement('canvas');
    canvas.width = target.width;
    canvas.height = target.height;
    const context = canvas.getContext('2d');
    if (!context) throw new PictureError(NO_CANVAS);
    context.drawImage(bitmap, 0, 0, target.width, target.height);
    return encodePicture(canvas, context);
  } finally {
    bitmap.close();
  }
}

function decodes(src: string): Promise<{ width: number; height: number }> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve({ width: image.naturalWidth, height: image.naturalHeight });
    image.onerror = () => reject(new PictureError(UNREADABLE_IMAGE));
    image.src = src;
  });
}

/**
 * A picture answered by the image service, kept only when it is a raster-image data URL
 * that decodes within the pixel bound; it is then only ever used as an image source.
 */
export async function checkServicePicture(value: unknown): Promise<string> {
  if (pictureDataUrlType(value) === null) throw new PictureError(BAD_SERVICE_IMAGE);
  const src = value as string;
  const size = await decodes(src).catch(() => {
    throw new PictureError(BAD_SERVICE_IMAGE);
  });
  if (!withinPixelBound(size.width, size.height)) throw new PictureError(TOO_MANY_PIXELS);
  return src;
}
