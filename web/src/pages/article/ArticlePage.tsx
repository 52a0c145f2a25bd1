import { PageFrame } from '../pageFrame';

export function ArticlePage() {
  return <PageFrame page="gzh" />;
}
