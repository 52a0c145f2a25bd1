/** Removes every "<think>…</think>" span (tags in any case, across lines); unclosed tags stay. */
export function stripThinkBlocks(text: string): string {
  return text.replace(/<think>[\s\S]*?<\/think>/gi, '');
}

/** Removes every fence marker: three backticks, the language tag and the white space after it. */
export function stripCodeFences(text: string): string {
  return text.replace(/```[A-Za-z]*[ \t\r\n]*/g, '');
}

/** Think blocks and fences removed, then white space trimmed at both ends. */
export function cleanModelReply(text: string): string {
  return stripCodeFences(stripThinkBlocks(text)).trim();
}
