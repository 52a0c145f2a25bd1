import { PageFrame } from '../pageFrame';

export function CardStudio() {
  return <PageFrame page="card" />;
}
