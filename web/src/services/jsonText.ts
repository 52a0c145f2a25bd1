// JSON text read where text that is not JSON is an expected answer, not a failure.

/** `{ value }` of the JSON `text`, or null when it is not JSON; any other failure is thrown on. */
export function parseJsonText(text: string): { value: unknown } | null {
  try {
    return { value: JSON.parse(text) };
  } catch (error) {
    if (error instanceof SyntaxError) return null;
    throw error;
  }
}
