import { isDesktop } from '../bridge/commands';
import { downloadText, pickTextFile } from './browserFiles';
import type { FileFilter } from './fileFilter';

export type { FileFilter } from './fileFilter';

/**
 * Saves a text file. Desktop: the save dialog, then a UTF-8 write; no when cancelled.
 * Browser: a download under the default name, always yes.
 */
export async function saveTextFile(
  text: string,
  defaultName: string,
  filters: FileFilter[],
): Promise<boolean> {
  if (isDesktop()) {
    const { pickSavePath } = await import('./fileDialog');
    const path = await pickSavePath(defaultName, filters);
    if (path === null) return false;
    const { writeTextFile } = await import('./fileSystem');
    await writeTextFile(path, text);
    return true;
  }
  downloadText(text, defaultName, filters);
  return true;
}

/** Opens one text file; resolves with its text, or null when the user cancels. */
export async function openTextFile(filters: FileFilter[]): Promise<string | null> {
  if (isDesktop()) {
    const { pickOpenPath } = await import('./fileDialog');
    const path = await pickOpenPath(filters);
    if (path === null) return null;
    const { readTextFile } = await import('./fileSystem');
    return readTextFile(path);
  }
  return pickTextFile(filters);
}

/** Today's date in UTC as YYYY-MM-DD, for file names. */
export function utcDateStamp(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}
