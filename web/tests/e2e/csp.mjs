import { createHash } from 'node:crypto';

// The content-security policy the desktop shell sends with every HTML page, before the
// script hashes are added to "script-src".
export const BASE_POLICY = [
  "default-src 'self' customprotocol: asset:",
  "connect-src 'self' ipc: http://ipc.localhost http://127.0.0.1:* http://localhost:* https:",
  "img-src 'self' asset: http://asset.localhost data: blob: https:",
  "font-src 'self' data:",
  "style-src 'self' 'unsafe-inline'",
  "script-src 'self'",
];

/** "'sha256-" + Base64 + "'" of a script text, CRLF and CR turned into LF first. */
export function scriptHash(text) {
  const normalized = text.replace(/\r\n?/g, '\n');
  return `'sha256-${createHash('sha256').update(normalized, 'utf8').digest('base64')}'`;
}

/** The text of every inline script element (one without a src attribute) of a page. */
export function inlineScripts(html) {
  const scripts = [];
  const re = /<script\b([^>]*)>([\s\S]*?)<\/script\s*>/gi;
  for (let m = re.exec(html); m !== null; m = re.exec(html)) {
    if (!/\bsrc\s*=/i.test(m[1])) scripts.push(m[2]);
  }
  return scripts;
}

/** The policy for one page: the hashes of its inline scripts appended to "script-src". */
export function policyFor(html, extraScriptHashes = []) {
  const hashes = [...extraScriptHashes, ...inlineScripts(html).map(scriptHash)];
  return BASE_POLICY.map((d) =>
    d.startsWith('script-src ') && hashes.length ? `${d} ${hashes.join(' ')}` : d,
  ).join('; ');
}
