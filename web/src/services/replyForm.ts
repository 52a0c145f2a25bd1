// A model reply that cannot be read as the data that was asked for. The failure says so in the
// interface language and shows the reply's start, never the JSON reader's own text.
import { useLangStore } from '../i18n/langStore';
import { parseJsonText } from './jsonText';

/** How much of the reply the message shows, in characters (code points). */
export const REPLY_EXCERPT_LENGTH = 80;

/** The message for an unreadable `reply` in `lang`. */
export function unreadableReplyText(reply: string, lang: string): string {
  const excerpt = Array.from(reply.trim()).slice(0, REPLY_EXCERPT_LENGTH).join('');
  return lang === 'zh'
    ? `模型的回复不是预期的格式：${excerpt}`
    : `The model's reply was not in the expected form: ${excerpt}`;
}

/** A reply that is not the JSON asked for; the message follows the interface language. */
export class UnreadableReplyError extends Error {
  constructor(readonly reply: string) {
    super(unreadableReplyText(reply, useLangStore.getState().lang));
    this.name = 'UnreadableReplyError';
  }
}

/** The JSON value of `text`; throws `UnreadableReplyError` with `reply` when it is none. */
export function parseReplyJsonText(text: string, reply: string): unknown {
  const parsed = parseJsonText(text);
  if (!parsed) throw new UnreadableReplyError(reply);
  return parsed.value;
}
