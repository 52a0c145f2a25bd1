import { useEffect } from 'react';
import { invokeCommand, isDesktop } from './commands';

// The shell draws an element's title as a tool tip of its own, above the page. A dialog, panel
// or popover that opens while one shows takes it down, or it would stay over it until the pointer
// moved. (The shell's own menus take it down themselves.)
function hideNativeTooltip(): void {
  if (isDesktop()) invokeCommand('hide_tooltip').catch(() => undefined);
}

/** For a dialog, panel or popover, shown while `open`: the shell's tool tip goes each time it
 * opens. */
export function useHidesNativeTooltip(open = true): void {
  useEffect(() => {
    if (open) hideNativeTooltip();
  }, [open]);
}
