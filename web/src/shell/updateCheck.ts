import { invokeCommand } from '../bridge/commands';
import { APP_VERSION, updatePageUrl } from '../buildSettings';

const RELEASE_MARKER = /releases\/tag\/v(\d+\.\d+\.\d+)/;

function numericPart(part: string | undefined): string {
  const digits = part !== undefined && /^\d+$/.test(part) ? part : '0';
  return digits.replace(/^0+(?=\d)/, '');
}

/**
 * Compares two dotted versions numerically, part by part; a missing part counts as 0.
 * Positive when `a` is newer, negative when `b` is, 0 when equal.
 */
export function compareVersions(a: string, b: string): number {
  const pa = a.split('.');
  const pb = b.split('.');
  for (let i = 0; i < Math.max(pa.length, pb.length); i++) {
    const x = numericPart(pa[i]);
    const y = numericPart(pb[i]);
    if (x.length !== y.length) return x.length > y.length ? 1 : -1;
    if (x !== y) return x > y ? 1 : -1;
  }
  return 0;
}

/** The version named by the first release marker of the page text. */
export function parseLatestVersion(pageText: string): string {
  const match = RELEASE_MARKER.exec(pageText);
  if (!match) throw new Error('无法从产品页解析版本信息');
  return match[1];
}

/** Reads the product page; resolves with the newer version, or null when there is none. */
export async function checkForUpdate(now: number = Date.now()): Promise<string | null> {
  const text = await invokeCommand<string>('fetch_text', { url: `${updatePageUrl}?_=${now}` });
  const latest = parseLatestVersion(String(text));
  return compareVersions(latest, APP_VERSION) > 0 ? latest : null;
}
