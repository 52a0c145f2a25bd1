import { invokeCommand } from '../bridge/commands';

// The page side of the shell's text-file reads and writes. Loaded on first use.

export async function writeTextFile(path: string, contents: string): Promise<void> {
  await invokeCommand('plugin:fs|write_text_file', { path, contents });
}

export function readTextFile(path: string): Promise<string> {
  return invokeCommand<string>('plugin:fs|read_text_file', { path });
}
