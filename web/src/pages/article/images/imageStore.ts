// The image database `quorvel-images`: one store `images`, key an image id, value a data URL.
// Every operation opens the database and closes it again.

import { failureError } from '../../../services/failureText';
import { imageTexts } from './imageTexts';

export const IMAGE_DB_NAME = 'quorvel-images';
export const IMAGE_DB_VERSION = 1;
export const IMAGE_STORE_NAME = 'images';
export const LOCAL_IMAGE_SCHEME = 'qv-image://';

export function openImageStore(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    let request: IDBOpenDBRequest;
    try {
      request = indexedDB.open(IMAGE_DB_NAME, IMAGE_DB_VERSION);
    } catch (error) {
      reject(failureError(error, imageTexts.storeUnavailable));
      return;
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(IMAGE_STORE_NAME)) db.createObjectStore(IMAGE_STORE_NAME);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(failureError(request.error, imageTexts.storeUnavailable));
  });
}

/** A random version-4 UUID in its 36-character lower-case form. */
export function randomImageId(): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

/** Stores a data URL under a new id; answers its local image reference. */
export async function storeArticleImage(dataUrl: string): Promise<string> {
  const id = randomImageId();
  const db = await openImageStore();
  try {
    await new Promise<void>((resolve, reject) => {
      const tx = db.transaction(IMAGE_STORE_NAME, 'readwrite');
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(failureError(tx.error, imageTexts.saveFailed));
      tx.onabort = () => reject(failureError(tx.error, imageTexts.saveFailed));
      tx.objectStore(IMAGE_STORE_NAME).put(dataUrl, id);
    });
  } catch (error) {
    throw failureError(error, imageTexts.saveFailed);
  } finally {
    db.close();
  }
  return LOCAL_IMAGE_SCHEME + id;
}

/** The stored data URL of an id, or null when it has no entry. */
export async function loadArticleImage(id: string): Promise<string | null> {
  const db = await openImageStore();
  try {
    return await new Promise<string | null>((resolve, reject) => {
      const request = db
        .transaction(IMAGE_STORE_NAME, 'readonly')
        .objectStore(IMAGE_STORE_NAME)
        .get(id);
      request.onsuccess = () => resolve(typeof request.result === 'string' ? request.result : null);
      request.onerror = () => reject(failureError(request.error, imageTexts.loadFailed));
    });
  } catch (error) {
    throw failureError(error, imageTexts.loadFailed);
  } finally {
    db.close();
  }
}
