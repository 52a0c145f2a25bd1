/**
 * How the dialog shows a failure: a command's rejection text word for word, a failure raised by
 * the page as "Error: " and its message, a failed request as the web view's own text.
 */
export function shownFailure(error: unknown): string {
  return String(error);
}
