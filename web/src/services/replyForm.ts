// The JSON of a model reply. A reply that is not JSON fails with the JSON reader's own text,
// passed on unchanged in both interface languages; the readers of the pages take their spans.
import { useLangStore } from '../i18n/langStore';

/** The JSON value of `text`; a syntax error is thrown on as the JSON reader gives it. */
export function readReplyJson(text: string): unknown {
  return JSON.parse(text);
}

/** How much of the reply the message of a null reply shows, in characters (code points). */
export const REPLY_EXCERPT_LENGTH = 80;

/** The message for a `reply` that is JSON but not the value asked for, in `lang`. */
export function unreadableReplyText(reply: string, lang: string): string {
  const excerpt = Array.from(reply.trim()).slice(0, REPLY_EXCERPT_LENGTH).join('');
  return lang === 'zh'
    ? `模型的回复不是预期的格式：${excerpt}`
    : `The model's reply was not in the expected form: ${excerpt}`;
}

/** A reply that is JSON but not the value asked for (the title reader's null). */
export class UnreadableReplyError extends Error {
  constructor(readonly reply: string) {
    super(unreadableReplyText(reply, useLangStore.getState().lang));
    this.name = 'UnreadableReplyError';
  }
}
