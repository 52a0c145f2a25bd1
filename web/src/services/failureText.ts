// How a failure becomes text. A command rejects with its message text itself (never an Error);
// the page's own failures are errors. Each form below is one way the pages show them.

/** The message alone: a rejection text as it is, an error's message, a `message` field. */
export function failureMessage(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error || error instanceof DOMException) return error.message;
  if (error && typeof (error as { message?: unknown }).message === 'string') {
    return (error as { message: string }).message;
  }
  return String(error);
}

/** The text form: a rejection text word for word, an error as its name, ": " and its message. */
export function failureString(error: unknown): string {
  return String(error);
}

/** An error of any kind as "Error: " and its message; anything else in its text form. */
export function errorLine(error: unknown): string {
  return error instanceof Error ? `Error: ${error.message}` : String(error);
}

/** An Error with the failure's message, or with `fallback` where it has none. */
export function failureError(error: unknown, fallback: string): Error {
  if (error instanceof Error || error instanceof DOMException) {
    return new Error(error.message || fallback);
  }
  return new Error(fallback);
}
