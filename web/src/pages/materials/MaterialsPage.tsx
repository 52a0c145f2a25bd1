import { PageFrame } from '../pageFrame';

export interface MaterialsPageProps {
  onOutput: (text: string, target: string) => void;
}

export function MaterialsPage(_props: MaterialsPageProps) {
  return <PageFrame page="materials" />;
}
