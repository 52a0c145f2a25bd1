import { invokeCommand } from './commands';

// Title-bar window operations. In browser mode the call cannot be sent and nothing happens.
function windowOp(cmd: string): void {
  invokeCommand(`plugin:window|${cmd}`).catch(() => undefined);
}

export const startDragging = (): void => windowOp('start_dragging');
export const minimizeWindow = (): void => windowOp('minimize');
export const toggleMaximizeWindow = (): void => windowOp('toggle_maximize');
export const closeWindow = (): void => windowOp('close');
