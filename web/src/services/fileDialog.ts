import { invokeCommand } from '../bridge/commands';
import type { FileFilter } from './fileFilter';

// The page side of the shell's open and save dialogs. Loaded on first use.

/** The path picked in the save dialog, or null when it is cancelled. */
export async function pickSavePath(
  defaultName: string,
  filters: FileFilter[],
): Promise<string | null> {
  const path = await invokeCommand<string | null>('plugin:dialog|save', {
    defaultPath: defaultName,
    filters,
  });
  return typeof path === 'string' && path !== '' ? path : null;
}

/** The one file picked in the open dialog, or null when it is cancelled. */
export async function pickOpenPath(filters: FileFilter[]): Promise<string | null> {
  const picked = await invokeCommand<string | string[] | null>('plugin:dialog|open', {
    multiple: false,
    directory: false,
    filters,
  });
  const path = Array.isArray(picked) ? picked[0] : picked;
  return typeof path === 'string' && path !== '' ? path : null;
}
