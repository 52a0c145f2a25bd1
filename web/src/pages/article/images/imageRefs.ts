import { LOCAL_IMAGE_SCHEME, loadArticleImage, storeArticleImage } from './imageStore';
import { imageTexts } from './imageTexts';

// Local image references ("qv-image://ID" as an image source) and data-URL images in Markdown.

const LOCAL_IMAGE = /(!\[[^\]]*\]\()qv-image:\/\/([A-Za-z0-9-]+)\)/g;
const DATA_URL_IMAGE =
  /(!\[[^\]]*\]\()(data:image\/(?:png|jpeg|gif|webp);base64,[A-Za-z0-9+/=]+)\)/gi;

/** Where images live; the image database by default, a map in tests. */
export interface ImageStore {
  load(id: string): Promise<string | null>;
  store(dataUrl: string): Promise<string>;
}

export const databaseImageStore: ImageStore = {
  load: loadArticleImage,
  store: storeArticleImage,
};

/** The distinct ids of the local image references, in text order. */
export function localImageIds(markdown: string): string[] {
  return [...new Set(Array.from(markdown.matchAll(LOCAL_IMAGE), (m) => m[2]))];
}

/** Replaces every local image reference by its stored data URL; fails on a missing image. */
export async function inlineLocalImages(
  markdown: string,
  store: ImageStore = databaseImageStore,
): Promise<string> {
  const ids = localImageIds(markdown);
  if (ids.length === 0) return markdown;
  const urls = await Promise.all(
    ids.map(async (id) => {
      const url = await store.load(id);
      if (url === null) throw new Error(imageTexts.missingImage(id));
      return [id, url] as const;
    }),
  );
  const byId = new Map(urls);
  return markdown.replace(
    LOCAL_IMAGE,
    (_match, opening: string, id: string) => `${opening}${byId.get(id)})`,
  );
}

/** Stores every data-URL image, one after the other, and puts its reference in its place. */
export async function storeInlineImages(
  markdown: string,
  store: ImageStore = databaseImageStore,
): Promise<string> {
  const matches = Array.from(markdown.matchAll(DATA_URL_IMAGE));
  let result = markdown;
  for (const [whole, opening, dataUrl] of matches) {
    const reference = await store.store(dataUrl);
    const at = result.indexOf(whole);
    if (at === -1) continue;
    result = result.slice(0, at) + opening + reference + ')' + result.slice(at + whole.length);
  }
  return result;
}

export { LOCAL_IMAGE_SCHEME };
