import { invokeCommand } from './commands';

// Title-bar window operations. In browser mode the call cannot be sent and nothing happens.
function windowOp(cmd: string): void {
  invokeCommand(`plugin:window|${cmd}`).catch(() => undefined);
}

const beforeClose = new Set<() => void>();

/**
 * Runs `write` when the title bar closes the window, before the close is asked for: the shell
 * ends the program without a page-hide event, so a write that waits on a timer would be lost.
 * Returns the function that removes it.
 */
export function beforeWindowClose(write: () => void): () => void {
  beforeClose.add(write);
  return () => beforeClose.delete(write);
}

export const startDragging = (): void => windowOp('start_dragging');
export const minimizeWindow = (): void => windowOp('minimize');
export const toggleMaximizeWindow = (): void => windowOp('toggle_maximize');
export function closeWindow(): void {
  for (const write of beforeClose) {
    try {
      write();
    } catch (error) {
      // One failed write does not keep the window open or the others from running.
      console.error('Failed to store before the window closes', error);
    }
  }
  windowOp('close');
}
