import { DialogFrame } from './DialogFrame';

export function TipDialog({ onClose }: { onClose: () => void }) {
  return <DialogFrame name="tip" onClose={onClose} />;
}
