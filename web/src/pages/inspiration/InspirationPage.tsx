import { PageFrame } from '../pageFrame';

export interface InspirationPageProps {
  entityId?: string;
  onOpenTip: () => void;
}

export function InspirationPage(_props: InspirationPageProps) {
  return <PageFrame page="inspiration" />;
}
