import { DialogFrame } from './DialogFrame';

export function SettingsDialog({ onClose }: { onClose: () => void }) {
  return <DialogFrame name="settings" onClose={onClose} />;
}
