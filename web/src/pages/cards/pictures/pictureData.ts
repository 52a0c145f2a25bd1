// Picture data as it crosses into the studio: image data URLs from the image service or from
// storage.

/** Raster types a card draws; anything else from a service is refused. */
const PICTURE_TYPES = new Set(['image/png', 'image/jpeg', 'image/webp', 'image/gif']);

/** Standard padded Base64, the only payload form a picture data URL may have. */
const BASE64 = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

/** The MIME type of a picture data URL ("data:image/png;base64,…"), or null for anything else. */
export function pictureDataUrlType(value: unknown): string | null {
  if (typeof value !== 'string' || !value.startsWith('data:')) return null;
  const comma = value.indexOf(',');
  if (comma === -1) return null;
  const header = value.slice(5, comma).toLowerCase();
  if (!header.endsWith(';base64')) return null;
  const type = header.slice(0, -';base64'.length);
  if (!PICTURE_TYPES.has(type)) return null;
  const payload = value.slice(comma + 1);
  if (payload.length === 0 || !BASE64.test(payload)) return null;
  return type;
}
