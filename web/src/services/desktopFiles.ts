import { invokeCommand } from '../bridge/commands';
import type { FileFilter } from './fileFilter';

// Text files through the shell's dialogs and file operations. Loaded on first use.

export async function saveWithDialog(
  text: string,
  defaultName: string,
  filters: FileFilter[],
): Promise<boolean> {
  const path = await invokeCommand<string | null>('plugin:dialog|save', {
    defaultPath: defaultName,
    filters,
  });
  if (typeof path !== 'string' || path === '') return false;
  await invokeCommand('plugin:fs|write_text_file', { path, contents: text });
  return true;
}

export async function openWithDialog(filters: FileFilter[]): Promise<string | null> {
  const picked = await invokeCommand<string | string[] | null>('plugin:dialog|open', {
    multiple: false,
    directory: false,
    filters,
  });
  const path = Array.isArray(picked) ? picked[0] : picked;
  if (typeof path !== 'string' || path === '') return null;
  return invokeCommand<string>('plugin:fs|read_text_file', { path });
}
